// The built bundles' editors in the project's own host (the framework's, as the render
// tool loads them), open on a display: a host that scales by 2 sends it as the VST3
// content scale factor or the LV2 option ui:scaleFactor (both from the hosted editor's
// setScaleFactor), and the plug-in's window, measured on the host's side and as the
// window system has it, grows to twice its size at 100 %.
#include "tests/support/HeadlessEditor.h"
#include "tools/render/Processors.h"

#include <gtest/gtest.h>

namespace
{
struct Bundle
{
    Plugin plugin;
    const char* format;
    const char* path;
    juce::Rectangle<int> atFullSize;
};

std::ostream& operator<< (std::ostream& stream, const Bundle& bundle)
{
    return stream << (bundle.plugin == Plugin::velloran ? "Velloran " : "Ostrevo ") << bundle.format;
}

class EditorScaleTest : public testing::TestWithParam<Bundle>
{
protected:
    static void SetUpTestSuite() { testsupport::ignoreXErrors(); }

    /** Runs the message loop until the window has that size or 20 s have passed; its size then. */
    static juce::Rectangle<int> waitForSize (juce::Component& window, juce::Rectangle<int> expected)
    {
        for (int waited = 0; window.getLocalBounds() != expected && waited < 20000; waited += 10)
            testsupport::runMessageLoop (10);
        return window.getLocalBounds();
    }
};

TEST_P (EditorScaleTest, AHostScaleOfTwoDoublesTheWindow)
{
    const auto& bundle = GetParam();
    juce::String error;
    auto processor = makeProcessor (bundle.plugin, { bundle.path }, 48000.0, 512, error);
    ASSERT_NE (processor, nullptr) << error;
    ASSERT_FALSE (isLinkedIn (*processor));
    processor->prepareToPlay (48000.0, 512);

    auto* editor = processor->createEditorIfNeeded();
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    EXPECT_EQ (waitForSize (*editor, bundle.atFullSize), bundle.atFullSize);

    editor->setScaleFactor (2.0f);
    const auto doubled = bundle.atFullSize * 2;
    EXPECT_EQ (waitForSize (*editor, doubled), doubled);

    // The window the display shows, not only the host's idea of it.
    for (int waited = 0; editor->getPeer()->getBounds().getWidth() != doubled.getWidth() && waited < 20000; waited += 10)
        testsupport::runMessageLoop (10);
    EXPECT_EQ (editor->getPeer()->getBounds().withZeroOrigin(), doubled);
    std::cout << GetParam() << ": window " << bundle.atFullSize.getWidth() << " x " << bundle.atFullSize.getHeight()
              << " at 100 %, " << editor->getPeer()->getBounds().getWidth() << " x " << editor->getPeer()->getBounds().getHeight()
              << " at the host's scale of 2" << std::endl;

    testsupport::closeHostedEditor (*processor, editor);
    processor->releaseResources();
}

const juce::Rectangle<int> velloranSize { 800, 410 }, ostrevoSize { 800, 524 };

INSTANTIATE_TEST_SUITE_P (Velloran, EditorScaleTest, testing::Values (
    Bundle { Plugin::velloran, "VST3", VELLORAN_VST3, velloranSize },
    Bundle { Plugin::velloran, "LV2", VELLORAN_LV2, velloranSize }));
INSTANTIATE_TEST_SUITE_P (Ostrevo, EditorScaleTest, testing::Values (
    Bundle { Plugin::ostrevo, "VST3", OSTREVO_VST3, ostrevoSize },
    Bundle { Plugin::ostrevo, "LV2", OSTREVO_LV2, ostrevoSize }));
} // namespace
