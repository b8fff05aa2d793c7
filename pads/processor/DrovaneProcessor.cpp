// DrovaneProcessor's construction, identity and programs (its editor is made in the editor layer); message thread.
#include "pads/processor/DrovaneProcessor.h"

#include "pads/processor/PadState.h"

DrovaneProcessor::DrovaneProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      juce::Thread ("Pad file loader"),
      parameters (*this, nullptr, PadState::parametersType, createParameters()),
      latestBank (std::make_unique<Bank>())
{
    formatManager.registerBasicFormats();
    publishedBank.exchange (latestBank.get());

    playParameter = parameters.getParameter ("play");
    playbackMode = parameters.getRawParameterValue ("playbackMode");
    volume = parameters.getRawParameterValue ("volume");
    crossfadeSeconds = parameters.getRawParameterValue ("crossfade");
    fadeSeconds = parameters.getRawParameterValue ("fade");
    midiTrigger = parameters.getRawParameterValue ("midiTrigger");

    parameters.addParameterListener ("play", this);
    parameters.addParameterListener ("playbackMode", this);

    for (int key = 0; key < numKeys; ++key)
    {
        padParameters[(size_t) key] = parameters.getParameter (padIds[key]);
        parameters.addParameterListener (padIds[key], this);
    }

    startTimerHz (30);
    startThread();
}

DrovaneProcessor::~DrovaneProcessor()
{
    stopTimer();

    parameters.removeParameterListener ("play", this);
    parameters.removeParameterListener ("playbackMode", this);
    for (auto* id : padIds)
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
const juce::String DrovaneProcessor::getProgramName (int) { return {}; }
void DrovaneProcessor::changeProgramName (int, const juce::String&) {}
