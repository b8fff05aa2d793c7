#include "pads/editor/DrovaneEditor.h"
#include "tests/support/HeadlessEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// A host that opens and closes the window again and again while its audio thread
// keeps playing: the audio thread must keep going while the message thread builds,
// shows and tears down editors. In the sanitizer builds JUCE's leak detector reports
// any editor part left behind when the program ends, which fails the test there.
TEST (EditorSoak, OpenedAndClosedAHundredTimesWhilePlaying)
{
    testsupport::ignoreXErrors();

    DrovaneProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.setPlaying (true);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (! stop)
        {
            processor.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    for (int i = 0; i < 100; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);

        const auto before = blocks.load();
        testsupport::runMessageLoop (40);   // a refresh or more

        const auto start = juce::Time::getMillisecondCounter();

        while (blocks.load() < before + 2 && juce::Time::getMillisecondCounter() - start < 5000)
            std::this_thread::yield();

        ASSERT_GE (blocks.load(), before + 2) << "audio thread stalled with editor " << i << " open";

        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    stop = true;
    audio.join();
    processor.releaseResources();
}
} // namespace
