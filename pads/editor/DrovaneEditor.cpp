// DrovaneEditor (and DrovaneProcessor::createEditor): layout, controls and refresh of Velloran's window; message thread.
#include "pads/editor/DrovaneEditor.h"

#include "pads/editor/EditorColours.h"
#include "pads/processor/PadParameters.h"
#include "shared/JuceCompat.h"
#include "shared/PluginHeader.h"

namespace
{
using namespace editorColours;

// Colours for the slider track behind the thumb and for the value text. The other colours come
// from editorColours.
const juce::Colour sliderBackground { 0xff2b3b43 };
const juce::Colour sliderText { 0xffd5e3e8 };

// Shown on the file button when the shown key has neither its own file nor a fill. It is also the
// button's text before the first refresh.
const juce::String assignText { "Assign audio" };

// The zoom is given this size as the unscaled layout, and paint draws the title and the separator
// across layoutWidth.
constexpr int layoutWidth = 800, layoutHeight = 410;

/** Opens the system's file dialog and hands on what it returns. */
void launchSystemDialog (juce::FileChooser& chooser, int flags, std::function<void (const juce::Array<juce::File>&)> done)
{
    // The callback is moved into the lambda so that it outlives this call. It runs only once the
    // chooser closes, with the chooser's results.
    chooser.launchAsync (flags, [done = std::move (done)] (const juce::FileChooser& closed) { done (closed.getResults()); });
}
} // namespace

// playbackMode binds to the parameter's raw atomic, so the timer reads the mode without going
// through the parameter objects. showFileDialog starts as the system dialog.
DrovaneEditor::DrovaneEditor (DrovaneProcessor& p)
    : juce::AudioProcessorEditor (p),
      zoom (*this, layoutWidth, layoutHeight, p.editorZoom, p.getName()),
      showFileDialog (launchSystemDialog),
      processor (p),
      playbackMode (*p.parameters.getRawParameterValue (padparameters::playbackMode))
{
    // The controls are added in the order they stack. Each attachment made here pushes its
    // parameter's current value into its control straight away.
    addPadButtons();
    addPlaybackChoices();
    addFileAndPlayButtons();
    addSliderRows();

    setOpaque (true);
    zoom.holdControls();
    // Polls 30 times a second. The direct call fills every control before the window first shows,
    // rather than about 33 ms later.
    startTimerHz (30);
    timerCallback();
}

void DrovaneEditor::addPadButtons()
{
    // pads holds exactly numKeys entries, so each key indexes it in range. Each button's component
    // ID is its key's parameter ID.
    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
    {
        auto& pad = pads[(size_t) key];
        pad = std::make_unique<PadButton> (drovane::keyNames[(size_t) key]);
        pad->setComponentID (DrovaneProcessor::getPadParameterID (key));
        addAndMakeVisible (*pad);

        // A click clears any placement report so that the file button shows the clicked key. It
        // also sets shownKey at once rather than waiting for the processor, then refreshes.
        pad->onClick = [this, key]
        {
            report = {};
            shownKey = key;
            processor.requestKey (key);
            timerCallback();
        };
    }
}

// The row under the file button: the playback mode, MIDI triggering and filling keys
// without a file: the settings that apply to the whole plug-in.
void DrovaneEditor::addPlaybackChoices()
{
    namespace table = padparameters;

    midiToggle.setButtonText (table::midiTrigger.name);
    midiToggle.setComponentID (table::midiTrigger.id);
    midiToggle.setTooltip ("Select pads with MIDI notes from any octave. Note-offs leave the pad selected.");
    fillToggle.setButtonText (table::fillKeys.name);
    fillToggle.setComponentID (table::fillKeys.id);
    fillToggle.setTooltip ("Keys without a file play the nearest key's file, transposed by up to six semitones.");
    modeBox.setComponentID (table::playbackMode);
    // Item IDs start at 1 because a ComboBox treats ID 0 as no selection. The attachment maps the
    // selected index to the choice parameter.
    modeBox.addItemList (juce::StringArray (table::playbackModes.data(), (int) table::playbackModes.size()), 1);
    playbackLabel.setText ("Playback", juce::dontSendNotification);
    playbackLabel.setColour (juce::Label::textColourId, labelText);
    addAndMakeVisible (midiToggle);
    addAndMakeVisible (fillToggle);
    addAndMakeVisible (modeBox);
    addAndMakeVisible (playbackLabel);

    // The attachments keep control and parameter in step both ways. They are declared after their
    // controls, so they are destroyed first and never outlive them.
    midiAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters, table::midiTrigger.id, midiToggle);
    fillAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters, table::fillKeys.id, fillToggle);
    modeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.parameters, table::playbackMode, modeBox);

    // The play button follows a change of mode at once, not at the next tick.
    modeBox.onChange = [this] { timerCallback(); };
}

void DrovaneEditor::addFileAndPlayButtons()
{
    fileButton.setButtonText (assignText);
    fileButton.setComponentID ("assignAudio");
    addAndMakeVisible (fileButton);
    addAndMakeVisible (playbackButton);

    // The dialog is asynchronous: chooseFile disables this button until its results come back.
    fileButton.onClick = [this] { chooseFile(); };

    // The button has toggled itself already; its new state is the wish.
    playbackButton.onClick = [this]
    {
        // The refresh then sets the button from processor.playing, so the shown state is whatever
        // the processor actually took on.
        processor.setPlaying (playbackButton.getToggleState());
        timerCallback();
    };
}

void DrovaneEditor::addSliderRows()
{
    // One attachment per row, in sliderRows' order. Both arrays hold three entries, so the
    // iterator never runs past the end.
    auto attachment = sliderAttachments.begin();

    for (auto& row : sliderRows())
    {
        addAndMakeVisible (row.slider);
        addAndMakeVisible (row.label);
        row.label.setText (row.text, juce::dontSendNotification);
        row.label.setFont (drovane::makeFont (13.0f));
        row.label.setColour (juce::Label::textColourId, labelText);

        row.slider.setComponentID (row.parameterID);
        row.slider.setSliderStyle (juce::Slider::LinearHorizontal);
        // An editable text box, 76 by 26 px, sits on the right, and the slider track gets the rest
        // of the row.
        row.slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 76, 26);
        row.slider.setColour (juce::Slider::thumbColourId, accent);
        row.slider.setColour (juce::Slider::trackColourId, accent.darker (0.35f));
        row.slider.setColour (juce::Slider::backgroundColourId, sliderBackground);
        row.slider.setColour (juce::Slider::textBoxTextColourId, sliderText);
        row.slider.setColour (juce::Slider::textBoxBackgroundColourId, surface);
        row.slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        row.slider.setTextValueSuffix (row.suffix);

        *attachment++ = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, row.parameterID, row.slider);
    }
}

// Members go in reverse order of declaration, so each attachment is destroyed before the control
// it holds.
DrovaneEditor::~DrovaneEditor() = default;

// Defined with the editor, so that the processor layer never includes a window.
juce::AudioProcessorEditor* DrovaneProcessor::createEditor()
{
    // The caller owns the returned editor.
    return new DrovaneEditor (*this);
}

// Built afresh at each call from references to members, so the constructor and resized walk the
// same three rows in the same order.
std::array<DrovaneEditor::SliderRow, 3> DrovaneEditor::sliderRows()
{
    return { { { crossfadeSlider, crossfadeLabel, padparameters::crossfade.id, "Crossfade", " s" },
               { fadeSlider,      fadeLabel,      padparameters::fade.id,      "Fade",      " s" },
               { volumeSlider,    volumeLabel,    padparameters::volume.id,    "Volume",    "" } } };
}

void DrovaneEditor::paint (juce::Graphics& g)
{
    // The background is filled before the zoom transform so that it covers the whole window at any
    // scale. The title and the rule are drawn in 100 % coordinates.
    g.fillAll (pluginBackground);
    g.addTransform (zoom.transform());
    drawPluginTitle (g, processor.getName(), layoutWidth);

    // The rule is placed from the file button's bounds in the content. At 100 % the button ends at
    // 212, so the rule lies at 230, above the playback row at 238.
    const auto separatorY = (float) (fileButton.getBottom() + 18);
    g.setColour (rule);
    g.drawLine (24.0f, separatorY, (float) layoutWidth - 24.0f, separatorY, 1.0f);
}

void DrovaneEditor::resized()
{
    // The layout at 100 %: the zoom scales it as a whole.
    const auto layout = zoom.content.getLocalBounds();
    // Placed 64 px in from the right: at 800 wide, it spans x 736 to 776 near the top.
    playbackButton.setBounds (layout.getWidth() - 64, 17, 40, 40);

    // A 24 px margin on every side leaves 752 by 362 at 800 x 410. The header takes the next 50
    // px.
    auto area = layout.reduced (24);
    area.removeFromTop (50);   // the header

    const auto padRow = area.removeFromTop (60);

    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
    {
        // Each edge comes from key and key + 1, so rounding never builds into a gap or overlap.
        // For example, with twelve keys on a 752 px row, key 0 spans 24 to 86 and key 1 spans 86
        // to 149, before 3 px comes off each side.
        const auto left = padRow.getX() + padRow.getWidth() * key / DrovaneProcessor::numKeys;
        const auto right = padRow.getX() + padRow.getWidth() * (key + 1) / DrovaneProcessor::numKeys;
        pads[(size_t) key]->setBounds (juce::Rectangle<int> (left, padRow.getY(), right - left, padRow.getHeight()).reduced (3, 0));
    }

    area.removeFromTop (18);
    fileButton.setBounds (area.removeFromTop (60));

    area.removeFromTop (26);
    auto playbackRow = area.removeFromTop (36);
    playbackLabel.setBounds (playbackRow.removeFromLeft (94));
    modeBox.setBounds (playbackRow.removeFromLeft (140).reduced (0, 4));
    playbackRow.removeFromLeft (24);
    midiToggle.setBounds (playbackRow.removeFromLeft (230));
    fillToggle.setBounds (playbackRow);

    // The rows share what is left, up to 36 px each. At 100 % the area has 362 − 50 − 60 − 18 − 60
    // − 26 − 36 = 112 px left, and 112 / 3 = 37 gives 36 px rows.
    const auto rowHeight = juce::jmin (area.getHeight() / 3, 36);

    for (auto& row : sliderRows())
    {
        auto bounds = area.removeFromTop (rowHeight);
        row.label.setBounds (bounds.removeFromLeft (94));
        row.slider.setBounds (bounds);
    }
}

void DrovaneEditor::timerCallback()
{
    // A key selected from elsewhere (host, MIDI) shows its own file again.
    if (const auto key = processor.selectedKey.load(); key != shownKey)
    {
        // Clearing the report lets the file button show the newly selected key instead of an older
        // placement.
        report = {};
        shownKey = key;
    }

    // A finished listening job is assigned here, on the message thread. Its report is always kept
    // (true), even for plain assignments.
    if (auto placement = placementJob.takeResult())
        place (*placement, true);

    refreshFileButton();

    // The choice parameter's raw value is its index. Index 0 leaves the button in charge, and any
    // higher index means the host transport drives playback.
    const auto transport = playbackMode.load() >= 0.5f;
    const auto isPlaying = processor.playing.load();
    playbackButton.update (! transport, isPlaying, isPlaying);
    playbackButton.setTooltip (transport ? "Controlled by host transport"
                               : isPlaying ? "Fade out and stop"
                                           : "Fade in and play");

    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
    {
        auto& pad = *pads[(size_t) key];
        // Every tick rewrites every pad from the processor and repaints it, so the level fills
        // move even when nothing else changes.
        pad.assigned = processor.getFileName (key).isNotEmpty();
        pad.fault = isFailure (processor.getLoadState (key));
        const auto fill = processor.getFill (key);
        pad.showFill (fill.has_value() ? keyfill::describe (fill->source, fill->file.getFileName()) : juce::String());
        // Clamped to the 0..1 range that PadButton's level expects.
        pad.level = juce::jlimit (0.0f, 1.0f, processor.padLevel[(size_t) key].load());
        pad.selected = key == shownKey;
        pad.repaint();
    }
}

// The selected key's file and state, or the report of the files just placed. A fault of
// the key's own file is on screen, filled or not, and the tooltip tells it again.
void DrovaneEditor::refreshFileButton()
{
    // While the job is listening, its progress replaces any report. Otherwise a non-empty report
    // takes precedence over the key's own state until the next action clears it.
    const auto shown = placementJob.isBusy() ? describeListening (placementJob.filesListened(), placementJob.filesToListen()) : report;

    if (! shown.isEmpty())
    {
        fileButton.setButtonText (shown.text);
        // Files that found no key are shown as a fault line.
        fileButton.showStatus (shown.notPlaced, shown.notPlaced.isNotEmpty());
        fileButton.setTooltip (shown.details);
        return;
    }

    const auto name = processor.getFileName (shownKey);
    const auto fill = processor.getFill (shownKey);
    const auto whatItPlays = fill.has_value() ? keyfill::describe (fill->source, fill->file.getFileName()) : juce::String();
    const auto state = processor.getLoadState (shownKey);

    // The button shows the key's own file name first, then what fills it, then the prompt to
    // assign.
    fileButton.setButtonText (name.isNotEmpty() ? name
                              : fill.has_value() ? "Filled: " + whatItPlays
                                                 : assignText);

    // A failed own file shows as a fault even when a fill keeps the key sounding, with the fill
    // named after it. Otherwise only loading earns a status line.
    if (isFailure (state))
        fileButton.showStatus (loadStateText (state) + (fill.has_value() ? juce::String::fromUTF8 (" \xe2\x80\x94 filled: ") + whatItPlays : juce::String()), true);
    else
        fileButton.showStatus (state == LoadState::loading ? loadStateText (state) : juce::String(), false);

    // With no file, the tooltip names the key that a chosen file would go to.
    auto tooltip = name.isNotEmpty() ? name + juce::String::fromUTF8 (" \xe2\x80\x94 click to replace audio")
                                     : "Choose audio for " + juce::String (drovane::keyNames[(size_t) shownKey]);
    // Only a state that keeps the key silent needs saying.
    if (state != LoadState::none && state != LoadState::ready && state != LoadState::unassigned)
        tooltip << "\n" << loadStateText (state);

    fileButton.setTooltip (tooltip);
}
