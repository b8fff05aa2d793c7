#include "EditorFixture.h"
#include "tests/support/AllocationCounter.h"

#include <thread>

namespace
{
using EditorLifetime = EditorFixture;

TEST_F (EditorLifetime, RefreshAllocatesNothingOnceShown)
{
    processor.publishedRunning.store (true);
    processor.publishedModulatorValues[0].store (64);
    processor.publishedVelocities[26].store (100);
    editor->timerCallback();

    testsupport::ScopedAllocationCounter counter;
    editor->timerCallback();
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST_F (EditorLifetime, AReopenedEditorStartsWithoutParticles)
{
    processor.publishedVelocities[26].store (127);
    editor->timerCallback();
    ASSERT_TRUE (ui.keyboard.emitters[26].isActive (juce::Time::getMillisecondCounterHiRes()));

    editor.reset();
    processor.publishedVelocities[26].store (0);
    editor = std::make_unique<DrovaneV2Editor> (processor);
    DrovaneV2EditorProbe reopened { *editor };

    EXPECT_FALSE (reopened.keyboard.particlesShown);
    for (const auto& emitter : reopened.keyboard.emitters)
        EXPECT_EQ (emitter.lastSpawn, 0.0);
}

TEST (EditorWhileProcessing, OpensAndClosesAHundredTimesWhileTheEngineRuns)
{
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
        }
    });

    for (int i = 0; i < 100; ++i)
    {
        auto* editor = dynamic_cast<DrovaneV2Editor*> (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->timerCallback();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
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
