/*
 * Checks what the editor's refresh allocates once it has shown values, and that a newly made
 * editor does not carry particles over from the one before it.
 */
#include "EditorFixture.h"
#include "tests/support/AllocationCounter.h"

namespace
{
using EditorLifetime = EditorFixture;

TEST_F (EditorLifetime, RefreshAllocatesNothingOnceShown)
{
    processor.publishedRunning.store (true);
    processor.publishedModulatorValues[0].store (64);
    processor.publishedVelocities[26].store (100);
    editor->timerCallback();

    // Only the second refresh is counted; the first may allocate while values first appear.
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
    // The velocity drops to 0 before the new editor exists, so it has no note sounding that could
    // start particles.
    processor.publishedVelocities[26].store (0);
    editor = std::make_unique<DrovaneV2Editor> (processor);
    DrovaneV2EditorProbe reopened { *editor };

    EXPECT_FALSE (reopened.keyboard.particlesShown);
    for (const auto& emitter : reopened.keyboard.emitters)
        EXPECT_EQ (emitter.lastSpawn, 0.0);
}
} // namespace
