// DrovaneV2Processor's construction, identity and timer; message thread.
#include "generative/processor/DrovaneV2Processor.h"
#include "generative/engine/PitchGrid.h"

#include <random>

namespace
{
// The root parameter's id is looked up once, so the constructor and destructor register and remove
// the listener under the same id.
const auto rootId = drovanev2::idOf (drovanev2::ParameterIndex::root);

// Seed state for the engine's seed generator: one read of the system's random device.
std::uint32_t seedState (std::uint32_t r)
{
    // The top bit of the random value is dropped and a fixed constant is added, with unsigned
    // wrap-around modulo 2^32.
    const auto state = (r & 0x7FFFFFFFu) + 0x9E3779B9u;
    // If the sum wraps to exactly 0, the state becomes 1, so the engine is never handed a zero
    // state.
    return state != 0 ? state : 1u;
}

std::uint32_t freshSeedState()
{
    std::random_device device ("/dev/urandom");
    return seedState (static_cast<std::uint32_t> (device()));
}
} // namespace

DrovaneV2Processor::DrovaneV2Processor()
    : juce::AudioProcessor (BusesProperties()),
      parameters (*this, nullptr, "DrovaneV2", createParameters())
{
    // The editor reads these until the audio thread's first publish: -1 for every modulator and 0
    // for every velocity.
    for (auto& value : publishedModulatorValues)
        value.store (-1);
    for (auto& velocity : publishedVelocities)
        velocity.store (0);

    // Each instance seeds itself from the random device here, and a later setSeed call overrides
    // it.
    engine.setSeedSource (freshSeedState());

    // The pointers are cached in mainParameterIds order, so parameterValues can be indexed by
    // ParameterIndex.
    for (size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i] = parameters.getRawParameterValue (drovanev2::mainParameterIds[i]);

    // The table is indexed [modulator][field], using the same ids that createParameters gives
    // them.
    for (int modulator = 0; modulator < numModulators; ++modulator)
        for (int field = 0; field < numModulatorFields; ++field)
            modulatorValues[(size_t) modulator][(size_t) field] = parameters.getRawParameterValue (lfoId (modulator, field));

    rootParameter = parameters.getParameter (rootId);
    // parameterChanged hears the root choice and the twelve key buttons, and the destructor
    // removes exactly these listeners.
    parameters.addParameterListener (rootId, this);

    for (int key = 0; key < numKeys; ++key)
    {
        keyParameters[(size_t) key] = parameters.getParameter (drovanev2::keyParameterIds[(size_t) key]);
        parameters.addParameterListener (drovanev2::keyParameterIds[(size_t) key], this);
    }

    // Every root starts with a major pentatonic selection between notes 48 and 83, and with no
    // locked pitches.
    for (int root = 0; root < numKeys; ++root)
        rootMaps[(size_t) root].selected.store (drovanev2::scaleMask (root, 48, 83, drovanev2::majorPentatonic));

    // This 30 Hz timer drives syncRootButtons on the message thread.
    startTimerHz (30);
}

DrovaneV2Processor::~DrovaneV2Processor()
{
    // The timer is stopped first, so no syncRootButtons call runs while the listeners are being
    // removed.
    stopTimer();
    parameters.removeParameterListener (rootId, this);
    for (auto* id : drovanev2::keyParameterIds)
        parameters.removeParameterListener (id, this);
}

//==============================================================================
void DrovaneV2Processor::setSeed (std::uint32_t seed)
{
    // This uses the same mapping as the constructor, so equal seeds give equal engine states.
    engine.setSeedSource (seedState (seed));
}

const juce::String DrovaneV2Processor::getName() const { return "Ostrevo"; }
double DrovaneV2Processor::getTailLengthSeconds() const { return 0.0; }
bool DrovaneV2Processor::acceptsMidi() const { return true; }
bool DrovaneV2Processor::producesMidi() const { return true; }
bool DrovaneV2Processor::isMidiEffect() const { return true; }
bool DrovaneV2Processor::hasEditor() const { return true; }

void DrovaneV2Processor::timerCallback()
{
    syncRootButtons();
}
