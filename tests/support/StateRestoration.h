#pragma once

#include "tests/support/SavedState.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace testsupport
{
/** pluginval's state-restoration check, round after round with new random values: every
    parameter set at random and left to the processor's timers to settle, a save, other
    random values as a host sends them, a restore on the message thread, and then, before
    any timer can run, every parameter read back as saved. The IDs in restoredOff come back
    off whatever was saved: a restored project never starts by itself. */
inline void expectEveryParameterRestored (juce::AudioProcessor& processor, const juce::StringArray& restoredOff, int rounds = 20)
{
    constexpr int timerTicks = 100;   // a few ticks of the processors' 30 Hz timers
    juce::Random random (16);
    const auto& parameters = processor.getParameters();

    for (int round = 0; round < rounds; ++round)
    {
        // Values a saved state can hold: each on a step of its parameter.
        for (auto* p : parameters)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (random.nextFloat())));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (timerTicks);

        std::vector<float> saved;
        for (const auto* p : parameters)
            saved.push_back (p->getValue());
        const auto state = save (processor);

        // A host sends any value in 0..1, between steps too.
        for (auto* p : parameters)
            p->setValueNotifyingHost (random.nextFloat());

        load (processor, state);

        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameters[i]);
            const auto id = ranged != nullptr ? ranged->getParameterID() : juce::String (i);
            const auto expected = restoredOff.contains (id) ? 0.0f : saved[(size_t) i];
            EXPECT_NEAR (parameters[i]->getValue(), expected, 1.0e-5f) << parameters[i]->getName (100) << ", round " << round;
        }
    }
}
} // namespace testsupport
