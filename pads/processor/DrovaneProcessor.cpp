// DrovaneProcessor's construction, identity and programs (its editor is made in the editor layer); message thread.
#include "pads/processor/DrovaneProcessor.h"

#include "pads/engine/PadFormats.h"
#include "pads/processor/PadParameters.h"
#include "pads/processor/PadState.h"

DrovaneProcessor::DrovaneProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      juce::Thread ("Pad file loader"),
      parameters (*this, nullptr, PadState::parametersType, createParameters()),
      latestBank (std::make_unique<Bank>())
{
    drovane::registerPadFormats (formatManager);
    publishedBank.exchange (latestBank.get());

    playParameter = parameters.getParameter (padparameters::play.id);
    playbackMode = parameters.getRawParameterValue (padparameters::playbackMode);
    volume = parameters.getRawParameterValue (padparameters::volume.id);
    crossfadeSeconds = parameters.getRawParameterValue (padparameters::crossfade.id);
    fadeSeconds = parameters.getRawParameterValue (padparameters::fade.id);
    midiTrigger = parameters.getRawParameterValue (padparameters::midiTrigger.id);
    fillKeys = parameters.getRawParameterValue (padparameters::fillKeys.id);

    parameters.addParameterListener (padparameters::play.id, this);
    parameters.addParameterListener (padparameters::playbackMode, this);

    for (int key = 0; key < numKeys; ++key)
    {
        padParameters[(size_t) key] = parameters.getParameter (padparameters::padIds[(size_t) key]);
        parameters.addParameterListener (padparameters::padIds[(size_t) key], this);
    }

    startTimerHz (30);
    startThread();
}

DrovaneProcessor::~DrovaneProcessor()
{
    stopTimer();

    parameters.removeParameterListener (padparameters::play.id, this);
    parameters.removeParameterListener (padparameters::playbackMode, this);
    for (auto* id : padparameters::padIds)
        parameters.removeParameterListener (id, this);

    // The loader frees banks; once it has stopped nothing else touches them. Each
    // stream stops its own reader thread when its last bank lets go of it.
    stopThread (-1);
    retiredBanks.clear();
    latestBank.reset();
}

//==============================================================================
const juce::String DrovaneProcessor::getName() const { return "Velloran"; }
double DrovaneProcessor::getTailLengthSeconds() const { return 0.0; }
bool DrovaneProcessor::acceptsMidi() const { return true; }
bool DrovaneProcessor::producesMidi() const { return false; }
bool DrovaneProcessor::isMidiEffect() const { return false; }
bool DrovaneProcessor::hasEditor() const { return true; }

bool DrovaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return layouts.getMainInputChannelSet().size() == 0
        && (output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono());
}

//==============================================================================
int DrovaneProcessor::getNumPrograms() { return 1; }
int DrovaneProcessor::getCurrentProgram() { return 0; }
void DrovaneProcessor::setCurrentProgram (int) {}
// Hosts list the one program by this name (an LV2 host as a preset): an empty one showed as a blank entry.
const juce::String DrovaneProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }
void DrovaneProcessor::changeProgramName (int, const juce::String&) {}
