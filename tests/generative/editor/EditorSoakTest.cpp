#include "generative/editor/DrovaneV2Editor.h"
#include "tests/support/HeadlessEditor.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// A host that opens and closes the window again and again while the engine runs on
// its audio thread. In the sanitizer builds JUCE's leak detector counts the editor's
// objects and reports any left at exit, which fails the test (see CMakeLists.txt).
TEST (EditorWhileProcessing, OpensAndClosesAHundredTimesWhileTheEngineRuns)
{
    testsupport::ignoreXErrors();

    DrovaneV2Processor processor;
    testsupport::setPlain (processor.parameters, "mode", 1.0f);
    testsupport::setPlain (processor.parameters, "run", 1.0f);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (0, 256);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            midi.clear();
            processor.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    for (int i = 0; i < 100; ++i)
    {
        auto* editor = dynamic_cast<DrovaneV2Editor*> (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        testsupport::runMessageLoop (40);   // a refresh or more, painted in a real window
        processor.editorBeingDeleted (editor);
        delete editor;
    }

    stop.store (true);
    audio.join();
    processor.releaseResources();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
} // namespace
