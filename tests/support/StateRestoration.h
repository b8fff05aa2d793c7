#pragma once

#include "tests/support/SavedState.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{
/** pluginval's state-restoration check, round after round with new random values: every
    parameter set at random and settled as the processor's timer settles them (mirror, the
    processor's own mirroring of its state into its parameters, called where the timer
    would call it: waiting for the timer itself lost the race on a busy machine), a save,
    other random values as a host sends them, a restore on the message thread, and then,
    before any timer can run, every parameter read back as saved. The IDs in restoredOff
    come back off whatever was saved: a restored project never starts by itself. */
inline void expectEveryParameterRestored (juce::AudioProcessor& processor, const juce::StringArray& restoredOff,
                                          const std::function<void()>& mirror, int rounds = 20)
{
    juce::Random random (16);
    const auto& parameters = processor.getParameters();

    for (int round = 0; round < rounds; ++round)
    {
        // Values a saved state can hold: each on a step of its parameter.
        for (auto* p : parameters)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (random.nextFloat())));
        mirror();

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

/** Processes that keep cores busy while they live; each ends by itself after five
    minutes should the test be killed before it can end them. */
class BusyProcesses
{
public:
    explicit BusyProcesses (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (const auto child = fork(); child == 0)
            {
                alarm (300);
                for (volatile unsigned spin = 0;; spin = spin + 1) {}
            }
            else if (child > 0)
            {
                children.push_back (child);
            }
        }
    }

    ~BusyProcesses()
    {
        for (const auto child : children)
        {
            kill (child, SIGKILL);
            waitpid (child, nullptr, 0);
        }
    }

private:
    std::vector<pid_t> children;

    JUCE_DECLARE_NON_COPYABLE (BusyProcesses)
};

/** A host that takes its time over each parameter change it hears of, as hosts that
    redraw or record automation do: on the message thread, and on any thread while a
    restore runs. It widens the moments in which a restore and the processor's timer
    each write parameters, so that one of them left unguarded shows in a thousand rounds. */
struct UnhurriedHost : juce::AudioProcessorListener
{
    explicit UnhurriedHost (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~UnhurriedHost() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        if (restoring.load() || juce::MessageManager::existsAndIsCurrentThread())
            for (const auto until = juce::Time::getHighResolutionTicks() + juce::Time::secondsToHighResolutionTicks (2.0e-5);
                 juce::Time::getHighResolutionTicks() < until;) {}
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::atomic<bool> restoring { false };
};

/** expectEveryParameterRestored's check, with everything that may write a parameter
    running at once: the rounds on a host thread of their own, the processor's timers on
    the message thread (this one, dispatching throughout), audio blocks on a third thread
    and busy processes loading the machine. Each round sets random values, saves,
    scrambles them as a host would, restores and reads every parameter back at once.
    What each must read is what the same state gives the reference, a second instance
    restored on the message thread, where nothing runs beside it. */
inline void expectRestoresHoldWhileEverythingRuns (juce::AudioProcessor& processor, juce::AudioProcessor& reference,
                                                   int numRounds = 1000)
{
    constexpr int blockSize = 256;
    const BusyProcesses busy (2);
    UnhurriedHost host { processor };
    std::atomic<bool> finished { false };
    std::vector<std::string> failures;

    processor.prepareToPlay (48000.0, blockSize);
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        while (! finished.load())
        {
            midi.clear();
            processor.processBlock (buffer, midi);
        }
    });

    std::thread rounds ([&]
    {
        juce::Random random (25);
        const auto& parameters = processor.getParameters();

        for (int round = 0; round < numRounds && failures.empty(); ++round)
        {
            for (auto* p : parameters)
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                    ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (random.nextFloat())));
            const auto state = save (processor);

            for (auto* p : parameters)
                p->setValueNotifyingHost (random.nextFloat());

            host.restoring.store (true);
            load (processor, state);
            host.restoring.store (false);

            std::vector<float> restored;
            for (const auto* p : parameters)
                restored.push_back (p->getValue());

            juce::WaitableEvent referenceRestored;
            juce::MessageManager::callAsync ([&] { load (reference, state); referenceRestored.signal(); });
            referenceRestored.wait();

            const auto& expected = reference.getParameters();
            for (int i = 0; i < parameters.size(); ++i)
                if (std::abs (restored[(size_t) i] - expected[i]->getValue()) > 1.0e-5f)
                    failures.push_back ((parameters[i]->getName (100) + " reads " + juce::String (restored[(size_t) i])
                                         + " where " + juce::String (expected[i]->getValue()) + " was saved, round "
                                         + juce::String (round)).toStdString());
        }

        finished.store (true);
    });

    while (! finished.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    rounds.join();
    audio.join();
    processor.releaseResources();

    for (const auto& failure : failures)
        ADD_FAILURE() << failure;
}
} // namespace testsupport
