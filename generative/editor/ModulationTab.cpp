// DrovaneV2Editor's Modulation tab: one row per controller modulator; message thread.
#include "generative/editor/DrovaneV2Editor.h"
#include "shared/JuceCompat.h"

namespace
{
using Field = drovanev2::ModulatorField;

// A column heading: its text and the left edge in pixels where layoutModulationTab places it, at
// headerY with headerWidth and headerHeight.
struct Header
{
    const char* text;
    int x;
};

// The Value, Wait and Glide headings use the same x as dialColumns (258, 390, 522), so each
// heading sits directly above its column of dials.
constexpr std::array<Header, 5> headers { {
    { "MIDI CC", 126 }, { "Value", 258 }, { "Wait", 390 }, { "Glide", 522 }, { "Current", 654 },
} };
constexpr int headerY = 6, headerWidth = 112, headerHeight = 26;

// Each modulator row is shifted down by m times this height; modulator 2's dials, for example,
// land at y = 39 + 2 × 88 = 215.
constexpr int rowHeight = 88;
constexpr std::array<int, 3> dialColumns { 258, 390, 522 };   // value, wait, glide
constexpr int dialY = 39, dialWidth = 112, dialHeight = 80;

// The upper limit that typed controller numbers are clamped to in buildCcLabel.
constexpr int highestController = 119;   // 120 and above are channel mode messages

const juce::Colour ccLabelBackground { 0xff141d22 };
const juce::Colour ccLabelOutline { 0xff536872 };
} // namespace

// Each builder indexes its per-modulator arrays by m, so numModulators must not exceed the sizes
// of those arrays.
void DrovaneV2Editor::buildModulationTab()
{
    buildModulationHeaders();

    for (int m = 0; m < numModulators; ++m)
    {
        buildModulatorToggle (m);
        buildCcReadout (m);
        buildCcLabel (m);
        buildModulatorDials (m);
    }
}

void DrovaneV2Editor::buildModulationHeaders()
{
    for (size_t i = 0; i < headers.size(); ++i)
    {
        modulationHeaders[i].setText (headers[i].text, juce::dontSendNotification);
        modulationHeaders[i].setJustificationType (juce::Justification::centred);
        modulationPage.addAndMakeVisible (modulationHeaders[i]);
    }
}

void DrovaneV2Editor::buildModulatorToggle (int m)
{
    auto& toggle = modulatorToggles[(size_t) m];
    toggle.setButtonText ("Modulator " + juce::String (m + 1));
    modulationPage.addAndMakeVisible (toggle);
    // The toggle is bound to this modulator's enabled parameter, so it follows host changes as
    // well as clicks.
    attachButton (DrovaneV2Processor::lfoId (m, Field::enabled), toggle);
}

// The last value the modulator sent; it cannot be changed here.
void DrovaneV2Editor::buildCcReadout (int m)
{
    const auto index = (size_t) m;
    auto& readout = ccReadouts[index];
    readout.getProperties().set (FlatLook::ccReadout, true);
    readout.setTitle ("Modulator " + juce::String (m + 1) + " current CC value (read only)");
    readout.setSliderStyle (juce::Slider::LinearVertical);
    // One step per whole number over the MIDI controller range, so the thumb only lands on values
    // a controller message can carry.
    readout.setRange (0.0, 127.0, 1.0);
    readout.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 48, 20);
    for (auto id : { juce::Slider::thumbColourId, juce::Slider::trackColourId, juce::Slider::textBoxTextColourId })
        readout.setColour (id, juce::Colours::white);
    readout.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    // Mouse, keyboard and wheel input are all turned off, so only refreshReadouts ever moves this
    // slider.
    readout.setInterceptsMouseClicks (false, false);
    readout.setWantsKeyboardFocus (false);
    readout.setScrollWheelEnabled (false);
    // Whether the text is blank depends on the published value, not the slider's. A negative
    // value, meaning nothing has been sent yet, gives empty text even though the slider itself
    // sits at 0.
    readout.textFromValueFunction = [this, index] (double value)
    {
        return generativeProcessor.publishedModulatorValues[index].load() < 0 ? juce::String() : juce::String (juce::roundToInt (value));
    };
    modulationPage.addAndMakeVisible (readout);
}

// The controller number is typed in; the label always shows the parameter afterwards.
void DrovaneV2Editor::buildCcLabel (int m)
{
    const auto index = (size_t) m;
    // The parameter is dereferenced without a check, so this id must exist in the processor's
    // parameter tree.
    auto& ccParameter = *generativeProcessor.parameters.getParameter (DrovaneV2Processor::lfoId (m, Field::cc));
    auto& label = ccLabels[index];
    label.setTitle (ccParameter.getName (40));
    // Single and double clicks both open the editor, and losing focus commits the typed text
    // instead of discarding it.
    label.setEditable (true, true, false);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (drovane::makeFont (18.0f, juce::Font::bold));
    label.setColour (juce::Label::backgroundColourId, ccLabelBackground);
    label.setColour (juce::Label::outlineColourId, ccLabelOutline);
    label.onEditorShow = [&label]
    {
        // Input is limited to three digits, so 999 is the largest number that can be typed;
        // onTextChange clamps it afterwards.
        if (auto* editor = label.getCurrentTextEditor())
            editor->setInputRestrictions (3, "0123456789");
    };
    // Empty text leaves the parameter unchanged. Otherwise the number is clamped, so typing 150
    // sets 119. In both cases the label is then rewritten from the parameter, so blank or clamped
    // text is replaced by the value actually stored.
    label.onTextChange = [this, index, &label, &ccParameter]
    {
        const auto text = label.getText();
        if (text.isNotEmpty())
            ccAttachments[index]->setValueAsCompleteGesture ((float) juce::jlimit (0, highestController, text.getIntValue()));

        const auto value = ccParameter.convertFrom0to1 (ccParameter.getValue());
        label.setText (juce::String (juce::roundToInt (value)), juce::dontSendNotification);
    };
    modulationPage.addAndMakeVisible (label);

    // The attachment rewrites the label whenever the parameter changes from elsewhere.
    // sendInitialUpdate shows the current number straight away instead of waiting for the first
    // change.
    ccAttachments[index] = std::make_unique<juce::ParameterAttachment> (ccParameter, [&label] (float value)
    {
        label.setText (juce::String (juce::roundToInt (value)), juce::dontSendNotification);
    });
    ccAttachments[index]->sendInitialUpdate();
}

// Value, wait and glide: each dial holds a min/max pair of fields, in field order.
void DrovaneV2Editor::buildModulatorDials (int m)
{
    // The field number advances twice per dial. Dial 0 takes valueMin and the next field, dial 1
    // the two after those, and so on, so the enum must list each min/max pair in dial order.
    auto field = (int) Field::valueMin;
    for (auto& dial : modulatorDials[(size_t) m])
    {
        modulationPage.addAndMakeVisible (dial);
        for (auto* holder : { &dial.low, &dial.high })
        {
            const auto id = DrovaneV2Processor::lfoId (m, field++);
            const auto name = generativeProcessor.parameters.getParameter (id)->getName (40);
            holder->setTitle (name);
            holder->setTooltip (name);
            attachSlider (id, *holder);
        }
    }
}

// Every position is a fixed pixel offset; only the row offset depends on the modulator index.
void DrovaneV2Editor::layoutModulationTab()
{
    for (size_t i = 0; i < headers.size(); ++i)
        modulationHeaders[i].setBounds (headers[i].x, headerY, headerWidth, headerHeight);

    for (size_t m = 0; m < (size_t) numModulators; ++m)
    {
        const auto rowY = rowHeight * (int) m;
        modulatorToggles[m].setBounds (8, 64 + rowY, 122, 30);
        ccReadouts[m].setBounds (676, 35 + rowY, 64, 80);
        ccLabels[m].setBounds (153, 59 + rowY, 58, 36);

        for (size_t d = 0; d < dialColumns.size(); ++d)
            modulatorDials[m][d].setBounds (dialColumns[d], dialY + rowY, dialWidth, dialHeight);
    }
}

// Only readouts whose published value differs from the one last shown are touched, so unchanged
// rows cost one comparison.
void DrovaneV2Editor::refreshReadouts()
{
    for (size_t m = 0; m < (size_t) numModulators; ++m)
    {
        const auto sent = generativeProcessor.publishedModulatorValues[m].load();
        if (sent == shownModulatorValues[m])
            continue;

        // Until a modulator has sent a value its readout shows the bare track and no text.
        shownModulatorValues[m] = sent;
        auto& readout = ccReadouts[m];
        // Before any value is sent, the thumb is drawn fully transparent and the value is clamped
        // to 0, so -1 shows as an empty track.
        readout.setColour (juce::Slider::thumbColourId, sent >= 0 ? juce::Colours::white : juce::Colours::white.withAlpha (0.0f));
        readout.setValue (juce::jmax (sent, 0), juce::dontSendNotification);
        // The text must be rebuilt by hand. When the published value goes from -1 to 0,
        // setValue(0) does not change the slider's value, so the text would stay blank without
        // this call.
        readout.updateText();
    }
}
