#include "shared/HeldMessageThreadDeletion.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
// A processor whose deletion takes a while, long enough for messages to come through
// where nothing holds the message thread.
class Probe : public juce::AudioProcessor
{
public:
    ~Probe() override
    {
        beingDeleted = true;
        juce::Thread::sleep (50);
        beingDeleted = false;
    }

    static inline std::atomic<bool> beingDeleted { false };

    const juce::String getName() const override { return "Probe"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// What the message thread sees while a host deletes the processor on a thread of its own.
struct Messages
{
    std::atomic<int> handled { 0 };
    std::atomic<int> handledDuringDeletion { 0 };
    std::atomic<bool> deleted { false };
};

// Handles a message and posts the next, until the processor has gone.
void keepPosting (std::shared_ptr<Messages> messages)
{
    juce::MessageManager::callAsync ([messages]
    {
        ++messages->handled;
        if (Probe::beingDeleted)
            ++messages->handledDuringDeletion;
        if (! messages->deleted)
            keepPosting (messages);
    });
}

// A host deletes the processor on its own thread while the message thread runs the
// processor's timers and callbacks: none runs while any part of the processor goes.
TEST (HeldMessageThreadDeletion, NoMessageIsHandledWhileTheProcessorIsDeleted)
{
    auto* processor = new HeldMessageThreadDeletion<Probe>();
    const auto messages = std::make_shared<Messages>();
    keepPosting (messages);
    std::thread host ([&]
    {
        while (messages->handled < 10)
            std::this_thread::yield();
        delete processor;
        messages->deleted = true;
    });
    while (! messages->deleted)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    host.join();

    EXPECT_EQ (messages->handledDuringDeletion, 0);
}
} // namespace
