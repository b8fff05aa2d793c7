/*
 * Tests EditorZoom, which scales a fixed 800 by 410 editor layout held in its content component.
 * Its zoom comes from a project value kept in an atomic, a per-user value stored in a file under a
 * name, and the host's scale factor. The tests cover reading saved project zooms, the order in
 * which the zoom at opening is chosen, scaling and hit-testing, where choices are stored, host
 * scale and host resizing, and the zoom menu.
 */
#include "shared/EditorZoom.h"
#include "tests/support/HeadlessEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

namespace
{
using juce::Rectangle;

// An editor laid out at 800 x 410, as the plug-ins' editors are: a button near the
// bottom right corner and a hidden label, held by the zoom.
struct ZoomedWindow : juce::AudioProcessorEditor
{
    // The name "ZoomTest" is also the one the fixture's UserZoom uses, so both read and write the
    // same user setting.
    ZoomedWindow (juce::AudioProcessor& owner, std::atomic<float>& projectZoom)
        : juce::AudioProcessorEditor (owner), zoom (*this, 800, 410, projectZoom, "ZoomTest")
    {
        addAndMakeVisible (button);
        addChildComponent (hiddenLabel);
        // Called after the children are added, so that both are moved into zoom.content; the test
        // expects exactly two children there.
        zoom.holdControls();
    }

    // Bounds are given in unscaled layout coordinates, and they stay the same at every zoom.
    void resized() override { button.setBounds (700, 350, 80, 40); }
    void setScaleFactor (float scale) override { zoom.setHostScale (scale); }

    drovane::EditorZoom zoom;
    juce::TextButton button;
    juce::Label hiddenLabel;
};

class EditorZoomTest : public testing::Test
{
protected:
    // Deleting the user's zoom file makes each test start with no stored user zoom.
    EditorZoomTest() { userZoom.getFile().deleteFile(); }

    std::unique_ptr<ZoomedWindow> open()
    {
        auto window = std::make_unique<ZoomedWindow> (processor, projectZoom);
        window->setVisible (true);
        return window;
    }

    juce::AudioProcessorGraph processor;
    // Zero means the project has no zoom of its own.
    std::atomic<float> projectZoom { 0.0f };
    drovane::UserZoom userZoom { "ZoomTest" };
};

TEST (ProjectZoom, ReadsOnlyZoomsTheEditorsCanShow)
{
    // Only numbers or numeric strings from 0.75 to 2.0 are read back. Anything else, including NaN
    // and a missing property, reads as 0.
    const std::pair<juce::var, float> cases[] {
        { juce::var(), 0.0f },      // a state saved before it kept one
        { 1.5, 1.5f },
        { "1.25", 1.25f },
        { 0.75, 0.75f },
        { 2.0, 2.0f },
        { 0.5, 0.0f },
        { 2.5, 0.0f },
        { "big", 0.0f },
        { std::numeric_limits<double>::quiet_NaN(), 0.0f },
    };

    for (const auto& [saved, zoom] : cases)
    {
        juce::ValueTree root ("State");
        if (! saved.isVoid())
            root.setProperty (drovane::editorZoomAttribute, saved, nullptr);
        EXPECT_FLOAT_EQ (drovane::readProjectZoom (root), zoom) << saved.toString();
    }

    juce::ValueTree root ("State");
    drovane::writeProjectZoom (root, 1.75f);
    EXPECT_FLOAT_EQ (drovane::readProjectZoom (root), 1.75f);
    // Writing 0 removes the attribute rather than storing it.
    drovane::writeProjectZoom (root, 0.0f);
    EXPECT_FALSE (root.hasProperty (drovane::editorZoomAttribute));
}

TEST_F (EditorZoomTest, OpensAtTheProjectsZoomElseAtTheUsersElseAtFullSize)
{
    struct Case { float project; float user; float opens; };
    // A project zoom takes precedence over the user's, and full size applies when neither is set.
    // The window's size is the rounded 800 by 410 times the zoom, so 1.5 gives 1200 by 615.
    const Case cases[] { { 0.0f, 0.0f, 1.0f }, { 0.0f, 1.5f, 1.5f }, { 1.25f, 1.5f, 1.25f }, { 2.0f, 0.0f, 2.0f } };

    for (const auto& [project, user, opens] : cases)
    {
        userZoom.getFile().deleteFile();
        if (user > 0.0f)
            userZoom.set (user);
        projectZoom = project;

        const auto window = open();
        EXPECT_FLOAT_EQ (window->zoom.getZoom(), opens) << project << " " << user;
        EXPECT_EQ (window->getLocalBounds(), Rectangle<int> (juce::roundToInt (800 * opens), juce::roundToInt (410 * opens)));
    }
}

TEST_F (EditorZoomTest, ControlsScaleAsAWholeAndClicksLandOnThem)
{
    const auto window = open();
    EXPECT_EQ (window->zoom.content.getNumChildComponents(), 2);
    EXPECT_TRUE (window->button.isVisible());
    EXPECT_FALSE (window->hiddenLabel.isVisible());

    for (const auto zoom : drovane::zoomSteps)
    {
        window->zoom.choose (zoom);
        // The button keeps its layout bounds. Only its area measured in window coordinates scales,
        // and a hit test at the scaled centre must still find the button.
        const auto scaled = window->getLocalArea (&window->button, window->button.getLocalBounds().toFloat());
        EXPECT_EQ (window->button.getBounds(), Rectangle<int> (700, 350, 80, 40)) << zoom;
        EXPECT_EQ (scaled, Rectangle<float> (700.0f * zoom, 350.0f * zoom, 80.0f * zoom, 40.0f * zoom)) << zoom;
        EXPECT_TRUE (window->getLocalBounds().toFloat().contains (scaled)) << zoom;
        EXPECT_EQ (window->getComponentAt (scaled.getCentre()), &window->button) << zoom;
    }
}

TEST_F (EditorZoomTest, AChoiceIsKeptForTheProjectAndTheUser)
{
    const auto window = open();
    window->zoom.choose (1.75f);

    // 1.75 times 800 by 410 is 1400 by 717.5, shown as 718.
    EXPECT_EQ (window->getLocalBounds(), Rectangle<int> (1400, 718));
    EXPECT_FLOAT_EQ (projectZoom.load(), 1.75f);
    EXPECT_FLOAT_EQ (userZoom.get(), 1.75f);

    // Another project, one saved before zooms were kept: the user's last zoom.
    std::atomic<float> otherProject { 0.0f };
    // A project without a zoom opens at the zoom the user chose last.
    ZoomedWindow other (processor, otherProject);
    EXPECT_FLOAT_EQ (other.zoom.getZoom(), 1.75f);

    window->zoom.choose (3.0f);   // no such zoom: nothing changes
    EXPECT_FLOAT_EQ (window->zoom.getZoom(), 1.75f);
}

TEST_F (EditorZoomTest, TheHostsScaleWinsIsNotKeptAndHandsBackOnOne)
{
    userZoom.set (1.25f);
    const auto window = open();

    // As JUCE's VST3 wrapper calls it: the scale, then the editor's old size put back.
    window->setScaleFactor (2.0f);
    // 1000 by 513 is the 1.25 size put back by the host. Right after a scale change it is ignored,
    // so the window stays at 2.0 times the layout (1600 by 820), and neither stored zoom changes.
    window->setBounds (0, 0, 1000, 513);
    EXPECT_EQ (window->getLocalBounds(), Rectangle<int> (1600, 820));
    EXPECT_FLOAT_EQ (userZoom.get(), 1.25f);
    EXPECT_FLOAT_EQ (projectZoom.load(), 0.0f);

    // Once that has passed, a size the host gives is the host resizing the window.
    testsupport::runMessageLoop (50);
    // The host's width decides the zoom here: 1200 / 800 = 1.5, and the height follows the aspect
    // to 615.
    window->setBounds (0, 0, 1200, 700);
    EXPECT_FLOAT_EQ (window->zoom.getZoom(), 1.5f);
    EXPECT_EQ (window->getLocalBounds(), Rectangle<int> (1200, 615));

    window->setScaleFactor (1.0f);
    // A host scale of 1 gives control back, and the zoom returns to the user's 1.25.
    EXPECT_FLOAT_EQ (window->zoom.getZoom(), 1.25f);
}

TEST_F (EditorZoomTest, AHostResizingTheWindowKeepsItsAspectWithinTheSteps)
{
    const auto window = open();
    // The larger zoom that fits the given box is used, clamped to the 0.75 to 2.0 steps. For
    // example, a 2000 by 820 box is limited by its height, 820 / 410 = 2.0.
    const std::pair<Rectangle<int>, Rectangle<int>> cases[] {
        { { 1200, 1000 }, { 1200, 615 } },   // too tall: as wide as given
        { { 2000, 820 }, { 1600, 820 } },    // too wide: as high as given
        { { 4000, 3000 }, { 1600, 820 } },   // beyond 200 %
        { { 100, 100 }, { 600, 308 } },      // below 75 %
    };

    for (const auto& [given, shown] : cases)
    {
        window->setBounds (given);
        EXPECT_EQ (window->getLocalBounds(), shown) << given.toString();
    }

    // The constrainer a host asks keeps the aspect too.
    auto bounds = Rectangle<int> (1000, 900);
    // The constrainer must bring a 1000 by 900 request back to about 800 / 410, roughly 1.95.
    window->getConstrainer()->checkBounds (bounds, window->getBounds(), {}, false, false, true, true);
    EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), 800.0 / 410.0, 0.01);
}

TEST_F (EditorZoomTest, TheMenuOffersTheStepsAndTheHostsScaleAndChooses)
{
    const auto window = open();
    // 1.3 is not one of the steps, so the menu inserts it in order as the host's entry and ticks
    // it.
    window->setScaleFactor (1.3f);

    const auto menu = window->zoom.menu();
    juce::StringArray texts, ticked;
    std::function<void()> choice;
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
    {
        const auto& entry = item.getItem();
        // Section headers carry no zoom and are skipped. The action of the 150 % entry is kept so
        // it can be triggered below.
        if (entry.isSectionHeader)
            continue;
        texts.add (entry.text);
        if (entry.isTicked)
            ticked.add (entry.text);
        if (entry.text == "150 %")
            choice = entry.action;
    }

    EXPECT_EQ (texts.joinIntoString (", "), "75 %, 100 %, 125 %, 130 % (host), 150 %, 175 %, 200 %");
    EXPECT_EQ (ticked.joinIntoString (", "), "130 % (host)");

    ASSERT_TRUE (choice != nullptr);
    choice();
    EXPECT_FLOAT_EQ (window->zoom.getZoom(), 1.5f);
    EXPECT_FLOAT_EQ (userZoom.get(), 1.5f);
}
} // namespace
