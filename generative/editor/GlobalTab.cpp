// DrovaneV2Editor's Global tab: playback mode, fade-in, output channel and MIDI routing; message thread.
#include "generative/editor/DrovaneV2Editor.h"
#include "shared/JuceCompat.h"

namespace
{
using drovanev2::idOf;
using Id = drovanev2::ParameterIndex;

// One combo of the Global tab: its parameter, and a title used both as the combo's accessible
// title and as its caption's text.
struct ComboSpec
{
    Id parameter;
    const char* title;
};

// The order must follow GlobalCombo, since buildGlobalCombos places row k in globalCombos[k] and
// tests k against modeCombo.
constexpr std::array<ComboSpec, 3> comboSpecs { {
    { Id::mode, "Playback Mode" },
    { Id::tonicChannel, "Root Input Channel" },
    { Id::tonicOctave, "Root Input Octave" },
} };

struct ToggleSpec
{
    Id parameter;
    const char* text;
    const char* tooltip;
};

// The order must follow GlobalToggle, since row k goes into globalToggles[k] and the layout picks
// toggles by those enum names; Run has no tooltip.
constexpr std::array<ToggleSpec, 5> toggleSpecs { {
    { Id::run, "Run", "" },
    { Id::passThrough, "Pass MIDI Notes", "Pass notes and non-CC messages such as pitch bend." },
    { Id::ccPassThrough, "Pass MIDI CC", "Pass incoming MIDI CC messages. Generated modulators are unaffected." },
    { Id::tonicFromMidi, "Set Root Key from MIDI", "Set the root from MIDI note-ons routed to this instance." },
    { Id::consumeTonic, "Consume Root Key Notes", "Use matching notes as triggers without sending them to the instrument." },
} };

const juce::Colour captionColour { 0xffb6c0c6 };
} // namespace

// The label's current text is upper-cased, so its text must be set first; calling it again on the
// same label changes nothing further.
void styleControlLabel (juce::Label& label)
{
    label.setText (label.getText().toUpperCase(), juce::dontSendNotification);
    label.setFont (drovane::makeFont ("Helvetica Neue", "Light", 11.0f).withExtraKerningFactor (0.06f));
    label.setColour (juce::Label::textColourId, captionColour);
}

//==============================================================================
void DrovaneV2Editor::buildGlobalCombos()
{
    // Captions in the same order as comboSpecs: the mode caption lives in controlLabels, the two
    // root-input captions in rootInputLabels.
    std::array<juce::Label*, 3> captions { &controlLabels[playbackModeLabel], &rootInputLabels[0], &rootInputLabels[1] };

    for (size_t k = 0; k < comboSpecs.size(); ++k)
    {
        const auto& row = comboSpecs[k];
        auto& combo = globalCombos[k];

        // The mode's first choice is named for what it follows; the others show the parameter's choices.
        const auto items = k == modeCombo ? juce::StringArray { "Host Transport", "Manual" }
                                          : generativeProcessor.parameters.getParameter (idOf (row.parameter))->getAllValueStrings();
        // Item IDs start at 1, so choice n gets ID n + 1. The mode combo's two fixed names replace
        // the parameter's own strings and stand for its first two choices by position.
        combo.addItemList (items, 1);
        combo.setTitle (row.title);
        globalPanel.addAndMakeVisible (combo);

        captions[k]->setText (row.title, juce::dontSendNotification);
        globalPanel.addAndMakeVisible (*captions[k]);

        // Attached after the items are added, so the attachment has items to select when it shows
        // the parameter's current choice.
        attachCombo (idOf (row.parameter), combo);
    }
}

void DrovaneV2Editor::buildGlobalControls()
{
    channelSlider.setTitle ("Output MIDI Channel");
    channelSlider.setSliderStyle (juce::Slider::IncDecButtons);
    channelSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 52, 24);
    auto& channelCaption = controlLabels[outputChannelLabel];
    channelCaption.setText ("Output MIDI Channel", juce::dontSendNotification);
    globalPanel.addAndMakeVisible (channelCaption);
    globalPanel.addAndMakeVisible (channelSlider);
    attachSlider (idOf (Id::channel), channelSlider);

    fadeInSlider.setTitle ("Fade In");
    fadeInSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    fadeInSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 82, 24);
    fadeInSlider.setTooltip ("Fade in via MIDI expression (CC11) when playback starts. Set to Off to disable.");
    fadeInLabel.setText ("Fade In", juce::dontSendNotification);
    globalPanel.addAndMakeVisible (fadeInLabel);
    globalPanel.addAndMakeVisible (fadeInSlider);
    attachSlider (idOf (Id::fadeIn), fadeInSlider);
    // Set after the attachment, which installs the parameter's own text.
    fadeInSlider.textFromValueFunction = [] (double value)
    {
        return value <= 0.0 ? juce::String ("Off") : juce::String (value, 1) + " s";
    };
    // Rebuilds the shown text at once with the new function instead of at the next value change.
    fadeInSlider.updateText();

    for (size_t k = 0; k < toggleSpecs.size(); ++k)
    {
        const auto& row = toggleSpecs[k];
        auto& toggle = globalToggles[k];
        toggle.setButtonText (row.text);
        toggle.setTooltip (row.tooltip);
        globalPanel.addAndMakeVisible (toggle);
        attachButton (idOf (row.parameter), toggle);
    }

    // The header's start/stop button and the Run toggle are attached to the same parameter, so
    // both show and set one state.
    attachButton (idOf (Id::run), playButton);
    // Refreshes the view right after a click rather than waiting for the next timer tick.
    playButton.onClick = [this] { timerCallback(); };
}

void DrovaneV2Editor::layoutGlobalTab()
{
    // Captions lose their border so their text starts exactly at x; each sits 22 pixels above its
    // control, e.g. 66 over 88.
    const auto placeCaption = [] (juce::Label& caption, int x, int y, int width)
    {
        styleControlLabel (caption);
        caption.setBorderSize ({});
        caption.setBounds (x, y, width, 20);
    };

    // Left column at x 24, right column at x 400; rows in a column are spaced by hand.
    placeCaption (controlLabels[playbackModeLabel], 24, 66, 210);
    globalCombos[modeCombo].setBounds (24, 88, 210, 32);
    globalToggles[runToggle].setBounds (250, 88, 94, 32);
    placeCaption (fadeInLabel, 24, 142, 320);
    fadeInSlider.setBounds (24, 164, 320, 32);

    placeCaption (controlLabels[outputChannelLabel], 400, 66, 210);
    channelSlider.setBounds (400, 88, 128, 32);
    globalToggles[passNotesToggle].setBounds (400, 140, 320, 30);
    globalToggles[passControllersToggle].setBounds (400, 174, 320, 30);
    globalToggles[rootFromMidiToggle].setBounds (400, 228, 320, 30);
    placeCaption (rootInputLabels[0], 400, 264, 150);
    globalCombos[rootChannelCombo].setBounds (400, 286, 150, 32);
    // The two root-input combos share a row: 150 pixels each with a 20-pixel gap, 400 to 550 then
    // 570 to 720.
    placeCaption (rootInputLabels[1], 570, 264, 150);
    globalCombos[rootOctaveCombo].setBounds (570, 286, 150, 32);
    globalToggles[consumeRootToggle].setBounds (400, 338, 320, 30);
}
