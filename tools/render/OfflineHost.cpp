// OfflineHost's members: one processor driven offline as a host drives it.
#include "OfflineHost.h"

namespace
{
// How long the message loop runs after each render, letting the processor's timers catch up.
constexpr int messageMilliseconds = 100;   // three ticks of a 30 Hz timer
} // namespace

OfflineHost::OfflineHost (juce::AudioProcessor& processorToDrive, double rate, int block, double bpm)
    : processor (processorToDrive), sampleRate (rate), blockSize (block), tempo (bpm)
{
    // The steps go in a host's order: buses and rate before prepareToPlay, and the play head set
    // before the first processBlock, so that block already sees the transport.
    processor.enableAllBuses();
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.setNonRealtime (true);
    processor.setPlayHead (this);
    processor.prepareToPlay (sampleRate, blockSize);
}

OfflineHost::~OfflineHost()
{
    // Undoes the constructor in reverse order.
    processor.releaseResources();
    processor.setPlayHead (nullptr);
}

bool OfflineHost::setParameter (const ParameterRef& wanted, float plainValue)
{
    // A parameter matches by its ID, taken from AudioProcessorParameterWithID or from a hosted
    // parameter, or else by its display name cut to 256 characters. Only the first match is set.
    for (auto* parameter : processor.getParameters())
    {
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        const auto id = withId != nullptr ? withId->paramID : hosted != nullptr ? hosted->getParameterID() : juce::String();
        if (id != wanted.id && parameter->getName (256) != wanted.name)
            continue;

        // The plain value maps linearly into 0..1 and is clamped. Root key 4 in 0..11 gives 4/11 ≈
        // 0.364, and a 12 would clamp to 1.
        const auto normalised = juce::jlimit (0.0f, 1.0f, (plainValue - wanted.low) / (wanted.high - wanted.low));
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
        return true;
    }
    return false;
}

bool OfflineHost::render (juce::int64 numFrames, const juce::MidiMessageSequence& input, const AudioSink& audio,
                          juce::MidiMessageSequence* midiOut, Progress& progress)
{
    const auto channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (juce::jmax (channels, 1), blockSize);
    juce::MidiBuffer midi;

    const auto frameOf = [this] (const juce::MidiMessage& message) { return std::llround (message.getTimeStamp() * sampleRate); };
    int nextInput = 0;
    // When a render follows another, input events stamped before the current position are skipped
    // rather than sent late.
    while (nextInput < input.getNumEvents() && frameOf (input.getEventPointer (nextInput)->message) < position)
        ++nextInput;

    auto completed = true;
    for (juce::int64 done = 0; done < numFrames && completed;)
    {
        // The last block may be short. 100000 frames in blocks of 512 make 195 full blocks and a
        // last one of 160 frames, and setSize shrinks the buffer to that without reallocating.
        const auto frames = (int) juce::jmin ((juce::int64) blockSize, numFrames - done);
        block.setSize (block.getNumChannels(), frames, false, false, true);
        block.clear();
        midi.clear();
        for (; nextInput < input.getNumEvents(); ++nextInput)
        {
            const auto& message = input.getEventPointer (nextInput)->message;
            const auto frame = frameOf (message);
            // Events are taken in order while they fall inside this block. Each goes in at its
            // offset from the block's start, rounded to the nearest frame.
            if (frame >= position + frames)
                break;
            midi.addEvent (message, (int) (frame - position));
        }

        // The processor writes its MIDI output into the same buffer, so midi is read after this
        // call for midiOut.
        processBlock (block, midi);

        if (audio)
            completed = audio (block, position);
        if (midiOut != nullptr)
            for (const auto event : midi)
            {
                auto message = event.getMessage();
                // Each output event is stamped in seconds from the start: the block's position
                // plus the event's offset, over the rate.
                message.setTimeStamp ((double) (position + event.samplePosition) / sampleRate);
                midiOut->addEvent (message);
            }

        position += frames;
        done += frames;
        // Reports seconds rendered in this call, not seconds since the host began.
        progress.update ((double) done / sampleRate);
    }

    // The message thread runs the processor's timers (which mirror what the audio thread
    // changed into its parameters), as a host's would have in the meantime.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (messageMilliseconds);
    return completed;
}

void OfflineHost::idle (juce::int64 numFrames)
{
    // The transport reads as stopped while idling, and position is never advanced, so the next
    // render starts where the last one ended. Every block is full size, so numFrames is rounded up
    // to whole blocks.
    transportPlaying = false;
    juce::AudioBuffer<float> block (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels(), 1), blockSize);
    juce::MidiBuffer midi;
    for (juce::int64 done = 0; done < numFrames; done += blockSize)
    {
        block.clear();
        midi.clear();
        processBlock (block, midi);
    }
    transportPlaying = true;
}

void OfflineHost::processBlock (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi)
{
    // Holds the processor's callback lock while processing, as a host does.
    const juce::ScopedLock lock (processor.getCallbackLock());
    processor.processBlock (block, midi);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> OfflineHost::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying (transportPlaying);
    info.setBpm (tempo);
    info.setTimeInSamples (position);
    info.setTimeInSeconds ((double) position / sampleRate);
    // PPQ follows from time and tempo: at 120 BPM, 48000 frames at 48 kHz is 1 s, which is 2
    // quarter notes. The time signature stays at its default.
    info.setPpqPosition ((double) position / sampleRate * tempo / 60.0);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature {});
    return info;
}
