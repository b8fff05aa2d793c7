#include "EditorFixture.h"

#include <thread>

// Renders of the three tabs, fresh and while the engine plays, written to the build
// folder for people to look at; the checks read a few pixels that fonts cannot change.
namespace
{
struct EditorPictures : EditorFixture
{
    juce::Image render (int tab, const juce::String& name)
    {
        ui.tabs.setCurrentTabIndex (tab);
        auto image = testsupport::render (*editor);
        testsupport::savePicture (image, "ostrevo-" + name);
        return image;
    }

    juce::Point<int> inWindow (juce::Component& c, juce::Point<int> local) { return editor->getLocalPoint (&c, local); }

    static juce::Colour pixel (const juce::Image& image, juce::Point<int> at) { return image.getPixelAt (at.x, at.y); }

    /** The framework's default button drawing shades a key's colour a little. */
    static bool shadeOf (juce::Colour actual, juce::uint32 expected) { return testsupport::coloursClose (actual, juce::Colour (expected), 15); }

    void play()
    {
        // Manual run with a D major chord sounding and two modulators sending.
        set ("mode", 1.0f);
        set ("run", 1.0f);
        processor.publishedRunning.store (true);
        for (int note : { 50, 62, 66, 69 })
            processor.publishedVelocities[(size_t) (note - 36)].store (note == 50 ? 127 : 96);
        processor.publishedModulatorValues[0].store (96);
        processor.publishedModulatorValues[1].store (30);
        processor.toggleLock (50);

        // Let particles be born over a few refreshes, as the timer would.
        for (int tick = 0; tick < 12; ++tick)
        {
            editor->timerCallback();
            std::this_thread::sleep_for (std::chrono::milliseconds (33));
        }
    }
};

constexpr juce::uint32 background = 0xff10181d, panel = 0xff1b272e, accent = 0xff43c6b1;

TEST_F (EditorPictures, FreshTabs)
{
    const auto performance = render (0, "performance-fresh");
    EXPECT_THAT (pixel (performance, { 4, 520 }), LooksLike (background));
    EXPECT_THAT (pixel (performance, inWindow (ui.performancePage, { 400, 390 })), LooksLike (panel));
    EXPECT_THAT (pixel (performance, inWindow (ui.rootButtons[2], { 5, 5 })), LooksLike (accent)) << "D is the current root";
    EXPECT_THAT (pixel (performance, inWindow (ui.rootButtons[3], { 5, 5 })), LooksLike (0xff34444d));
    EXPECT_TRUE (shadeOf (pixel (performance, inWindow (ui.pitchButtons[26], { 18, 90 })), 0xff93aefa)) << "D4 selected";

    // The octave name sits at the bottom of the C keys, in the dark key text colour.
    const auto c4 = editor->getLocalArea (&ui.pitchButtons[24], ui.pitchButtons[24].getLocalBounds());
    const auto c4Left = c4.withWidth (24).withTrimmedLeft (3);   // clear of the outline and the black key
    EXPECT_GT (testsupport::countPixels (performance, c4.reduced (3, 0).withTrimmedTop (c4.getHeight() - 20), juce::Colour (0xff141d22), 120), 10);
    EXPECT_EQ (testsupport::countPixels (performance, c4Left.withHeight (c4.getHeight() - 20).withTrimmedTop (3), juce::Colour (0xff141d22), 120), 0);

    const auto modulation = render (1, "modulation-fresh");
    EXPECT_THAT (pixel (modulation, inWindow (ui.ccLabels[0], { 3, 3 })), LooksLike (0xff141d22));
    auto& silentReadout = ui.ccReadouts[2];
    EXPECT_THAT (pixel (modulation, inWindow (silentReadout, { silentReadout.getWidth() / 2, 30 })), LooksLike (0xff43525c))
        << "a readout that has shown nothing is a bare track";

    const auto global = render (2, "global-fresh");
    EXPECT_THAT (pixel (global, inWindow (ui.performancePage, { 400, 390 })), LooksLike (panel));
}

TEST_F (EditorPictures, RunningWithSoundingKeysAndParticles)
{
    play();

    // Particles glow green-cyan in the strip above a sounding key (the padlocks are grey or yellow).
    const auto key = inWindow (ui.pitchButtons[26], {});
    const auto glows = [&] (const juce::Image& image)
    {
        for (int y = key.y - 30; y < key.y; ++y)
            for (int x = key.x - 4; x < key.x + 40; ++x)
                if (const auto c = image.getPixelAt (x, y); c.getGreen() > 0x60 && c.getGreen() > c.getRed() + 0x30)
                    return true;
        return false;
    };

    // Particles live by the clock, and one just born is still transparent: each look first
    // dates the born ones to a third of their life, so that a paint delayed by a loaded
    // machine still finds them bright. A look that came too late is simply taken again.
    const auto bornAThirdOfALifeAgo = [this]
    {
        using Emitter = DrovaneV2Editor::Keyboard::Emitter;
        const auto born = juce::Time::getMillisecondCounterHiRes() - Emitter::lifeMs / 3.0;
        for (auto& emitter : ui.keyboard.emitters)
            if (emitter.lastSpawn > 0)
                for (auto& particle : emitter.particles)
                    if (particle.born > 0)
                        emitter.lastSpawn = particle.born = born;
    };

    juce::Image performance;
    for (int look = 0; look < 30 && (look == 0 || ! glows (performance)); ++look)
    {
        bornAThirdOfALifeAgo();
        performance = render (0, "performance-running");
    }
    EXPECT_TRUE (glows (performance));
    EXPECT_TRUE (shadeOf (pixel (performance, inWindow (ui.pitchButtons[26], { 18, 90 })), accent)) << "D4 sounds";
    EXPECT_TRUE (shadeOf (pixel (performance, inWindow (ui.pitchButtons[24], { 18, 90 })), 0xffe0e5e8)) << "C4 neither selected nor sounding";

    const auto modulation = render (1, "modulation-running");
    const auto& readout = ui.ccReadouts[0];
    const auto thumbY = (int) std::round (readout.getPositionOfValue (96.0));
    EXPECT_THAT (pixel (modulation, inWindow (ui.ccReadouts[0], { readout.getWidth() / 2, thumbY })), LooksLike (0xffffffff));

    render (2, "global-running");
}
} // namespace

namespace
{
TEST_F (EditorPictures, EachTabAtEachZoomShowsTheWholeWindowScaled)
{
    for (const auto& [tab, name] : { std::pair { 0, "ostrevo-performance" }, { 1, "ostrevo-modulation" }, { 2, "ostrevo-global" } })
    {
        // As a host scales it, so that no zoom is kept for the tests after this one.
        editor->setScaleFactor (1.0f);
        ui.tabs.setCurrentTabIndex (tab);
        const auto atFullSize = testsupport::render (*editor);

        for (const auto zoom : { 1.0f, 1.5f, 2.0f })
        {
            editor->setScaleFactor (zoom);
            EXPECT_TRUE (testsupport::showsTheLayoutZoomed (*editor, editor->zoom.content, atFullSize, zoom, name));
        }
    }
}
} // namespace
