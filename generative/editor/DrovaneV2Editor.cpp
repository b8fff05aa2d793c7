// DrovaneV2Editor: construction, the Performance tab, layout and the 30 Hz refresh, and the
// processor's createEditor(); message thread.
#include "generative/editor/DrovaneV2Editor.h"
#include "generative/engine/Settings.h"

#include <limits>

namespace
{
using drovanev2::idOf;
using Id = drovanev2::ParameterIndex;

// The unscaled design size. resized lays out within zoom.content, and paint draws the title across
// this width.
constexpr int editorWidth = 800, editorHeight = 524;
// The processor's atomics are polled at this rate, since the root and running state can change
// away from the editor.
constexpr int refreshHz = 30;

// Used for rotary fill, thumbs, ticks and the on state of the root buttons.
const juce::Colour accentColour { 0xff43c6b1 };
const juce::Colour rootButtonColour { 0xff34444d };
const juce::Colour rootButtonTextOnColour { 0xff141d22 };

// The five dials of the Performance tab, left to right: Movement, Density, Space, Jump Bias, Velocity.
constexpr std::array<int, 5> dialColumns { 24, 174, 324, 474, 624 };
// Each caption is 24 px tall and sits 26 px above its dial. The dials end at 212, just above the
// keyboard viewport at 216.
constexpr int dialCaptionY = 106, dialY = 132, dialWidth = 112, dialHeight = 80, dialCaptionHeight = 24;

// low and high name the parameters attached to the dial's two sliders. cubic is only its starting
// state: timerCallback resets it for Movement and Space whenever sync changes.
struct PerformanceDialSpec
{
    const char* caption;
    Id low;
    Id high;
    const char* suffix;
    bool cubic;
};

// buildRangeDials indexes both performanceDials and controlLabels (from movementLabel on) with the
// row number. Their order must follow this table, and performanceDials must have no more entries
// than it.
constexpr std::array<PerformanceDialSpec, 3> performanceDialSpecs { {
    { "Movement", Id::movementMin, Id::movementMax, "", true },
    { "Density", Id::densityMin, Id::densityMax, " notes", false },
    { "Space", Id::spaceMin, Id::spaceMax, "", true },
} };

// The root row spans y 48 to 82.
constexpr int rootButtonsY = 48, rootButtonHeight = 34, rootButtonGap = 3;
// Placed at pw - 52, so it ends 16 px from the page's right edge.
constexpr int copyButtonWidth = 36;

// Three octaves from MIDI note 48 fill the view: seven white keys are scrolled out.
constexpr int keyboardScrollX = 252;
// The viewport's height adds this thickness, so the keys keep their full 145 px.
constexpr int scrollBarThickness = 11;

// index is not checked: callers pass only valid division indexes and handle Space's -1 themselves.
juce::String divisionLabel (int index)
{
    return drovanev2::divisions[(size_t) index].label;
}

// One decimal place followed by " s".
juce::String seconds (double value)
{
    return juce::String (value, 1) + " s";
}
} // namespace

// Defined with the editor, so the processor layer never includes it.
juce::AudioProcessorEditor* DrovaneV2Processor::createEditor()
{
    // Returns a new editor that the framework then owns.
    return new DrovaneV2Editor (*this);
}

DrovaneV2Editor::DrovaneV2Editor (DrovaneV2Processor& p)
    : juce::AudioProcessorEditor (p), generativeProcessor (p),
      zoom (*this, editorWidth, editorHeight, p.editorZoom, p.getName())
{
    shownModulatorValues.fill (std::numeric_limits<int>::min());

    // The look is installed before any child is built, so every child without its own look uses
    // it.
    setUpLook();

    addAndMakeVisible (playButton);
    // Passing false keeps ownership of the pages with the editor, where they are members.
    tabs.addTab ("Performance", tabContentColour, &performancePage, false);
    tabs.addTab ("Modulation", tabContentColour, &modulationPage, false);
    tabs.addTab ("Global", tabContentColour, &globalPanel, false);
    addAndMakeVisible (tabs);

    buildModulationTab();
    buildRootRow();
    buildPresetBox();
    buildMovementToggles();
    buildGlobalCombos();
    buildRangeDials();
    buildGlobalControls();
    buildKeyboard();
    setTimeFormatters();

    // false: the viewport shows the keyboard but does not own it.
    keyboardViewport.setViewedComponent (&keyboard, false);
    // Only the horizontal scroll bar is shown.
    keyboardViewport.setScrollBarsShown (false, true, false, false);
    keyboardViewport.setScrollBarThickness (scrollBarThickness);
    performancePage.addAndMakeVisible (keyboardViewport);

    zoom.holdControls();
    // The view is scrolled only after the keyboard is attached and the viewport laid out on the
    // page.
    keyboardViewport.setViewPosition (keyboardScrollX, 0);

    startTimerHz (refreshHz);
    // An immediate refresh sets toggles, visibility and readouts without waiting a full timer
    // period.
    timerCallback();
}

void DrovaneV2Editor::setUpLook()
{
    look.setColour (juce::ResizableWindow::backgroundColourId, pluginBackground);
    for (int id : { (int) juce::Slider::rotarySliderFillColourId, (int) juce::Slider::thumbColourId, (int) juce::ToggleButton::tickColourId })
        look.setColour (id, accentColour);
    setLookAndFeel (&look);
}

void DrovaneV2Editor::buildRootRow()
{
    // The parameter's name labels the row and its value strings label the buttons; keyNames[k]
    // needs at least numKeys strings, in key order.
    auto* root = generativeProcessor.parameters.getParameter (idOf (Id::root));
    rootLabel.setText (root->getName (40), juce::dontSendNotification);
    performancePage.addAndMakeVisible (rootLabel);

    const auto keyNames = root->getAllValueStrings();
    for (int k = 0; k < drovane::numKeys; ++k)
    {
        auto& button = rootButtons[(size_t) k];
        button.getProperties().set (FlatLook::rootKey, true);
        button.setButtonText (keyNames[k]);
        button.setTitle ("Root key " + keyNames[k]);
        button.setColour (juce::TextButton::buttonColourId, rootButtonColour);
        button.setColour (juce::TextButton::buttonOnColourId, accentColour);
        button.setColour (juce::TextButton::textColourOnId, rootButtonTextOnColour);
        // The button asks the processor for the root instead of writing the parameter, then
        // refreshes the row at once.
        button.onClick = [this, k]
        {
            generativeProcessor.requestRoot (k);
            timerCallback();
        };
        performancePage.addAndMakeVisible (button);
    }

    // The copy button carries both the root-key flag and its own flag.
    copyButton.getProperties().set (FlatLook::rootKey, true);
    copyButton.getProperties().set (FlatLook::copyRootMap, true);
    copyButton.setTitle ("Copy to all");
    copyButton.setTooltip ("Copy to all");
    copyButton.setColour (juce::TextButton::buttonColourId, rootButtonColour);
    copyButton.onClick = [this]
    {
        generativeProcessor.copyRootMapToAll();
        timerCallback();
    };
    performancePage.addAndMakeVisible (copyButton);
}

void DrovaneV2Editor::buildPresetBox()
{
    presetBox.setTextWhenNothingSelected ("Load preset");
    presetBox.setTitle ("Load playback preset");
    // ComboBox id 0 means nothing selected, so program i is shown as id i + 1.
    for (int i = 0; i < generativeProcessor.getNumPrograms(); ++i)
        presetBox.addItem (generativeProcessor.getProgramName (i), i + 1);
    presetBox.onChange = [this]
    {
        const auto id = presetBox.getSelectedId();
        if (id < 1)
            return;

        generativeProcessor.setCurrentProgram (id - 1);
        // The host is told about the program change because it came from the editor, not from the
        // host.
        generativeProcessor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
        presetBox.setSelectedId (0, juce::dontSendNotification);   // so that the same preset can be chosen again
        timerCallback();
    };
    performancePage.addAndMakeVisible (presetBox);
}

void DrovaneV2Editor::buildMovementToggles()
{
    syncToggle.setTooltip ("Use host tempo for note and modulator timings. Falls back to 120 BPM.");
    performancePage.addAndMakeVisible (syncToggle);
    attachButton (idOf (Id::sync), syncToggle);
    // ButtonAttachment tracks clicks through a listener, so this handler runs in addition to it;
    // sync's dial texts switch without waiting for the timer.
    syncToggle.onClick = [this] { timerCallback(); };

    chordToggle.setTooltip ("Move notes together as a chord. Turn off for independent note durations and rests.");
    performancePage.addAndMakeVisible (chordToggle);
    attachButton (idOf (Id::chordMovement), chordToggle);
}

// The Performance tab's dials: three ranges from the table, then velocity and jump bias.
void DrovaneV2Editor::buildRangeDials()
{
    for (size_t d = 0; d < performanceDials.size(); ++d)
    {
        const auto& row = performanceDialSpecs[d];
        auto& dial = performanceDials[d];
        dial.suffix = row.suffix;
        dial.cubic = row.cubic;
        performancePage.addAndMakeVisible (dial);

        // Density and Space labels must follow movementLabel directly.
        auto& caption = controlLabels[(size_t) movementLabel + d];
        caption.setText (row.caption, juce::dontSendNotification);
        caption.setJustificationType (juce::Justification::centred);
        performancePage.addAndMakeVisible (caption);

        attachSlider (idOf (row.low), dial.low);
        attachSlider (idOf (row.high), dial.high);
    }

    performancePage.addAndMakeVisible (velocityDial);
    velocityLabel.setText ("Velocity", juce::dontSendNotification);
    velocityLabel.setJustificationType (juce::Justification::centred);
    performancePage.addAndMakeVisible (velocityLabel);
    velocityDial.low.setTitle ("Velocity Min");
    velocityDial.high.setTitle ("Velocity Max");
    attachSlider (idOf (Id::velocityMin), velocityDial.low);
    attachSlider (idOf (Id::velocityMax), velocityDial.high);

    // Jump Bias uses only the low slider.
    jumpDial.singleValue = true;
    jumpDial.suffix = "%";
    jumpDial.low.setTitle ("Jump Bias");
    jumpDial.low.setTooltip ("Allowed pitch jump: low for close melody lines, middle for texture chords, high for sparkle. "
                             "Sparse selections use the nearest available note.");
    performancePage.addAndMakeVisible (jumpDial);
    jumpLabel.setText ("Jump Bias", juce::dontSendNotification);
    jumpLabel.setJustificationType (juce::Justification::centred);
    performancePage.addAndMakeVisible (jumpLabel);
    attachSlider (idOf (Id::jumpBias), jumpDial.low);
}

DrovaneV2Editor::~DrovaneV2Editor()
{
    // The timer is stopped first, so no refresh runs during teardown.
    stopTimer();
    // The look is cleared before the member look is destroyed, because JUCE must not be left
    // pointing at a deleted LookAndFeel.
    setLookAndFeel (nullptr);
}

//==============================================================================
void DrovaneV2Editor::attachSlider (const juce::String& parameterID, juce::Slider& slider)
{
    // Attachments keep the controls and parameters in step for as long as the editor lives.
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        generativeProcessor.parameters, parameterID, slider));
}

void DrovaneV2Editor::attachButton (const juce::String& parameterID, juce::Button& button)
{
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        generativeProcessor.parameters, parameterID, button));
}

void DrovaneV2Editor::attachCombo (const juce::String& parameterID, juce::ComboBox& combo)
{
    comboAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        generativeProcessor.parameters, parameterID, combo));
}

bool DrovaneV2Editor::rawParameterIsOn (drovanev2::ParameterIndex parameter) const
{
    // Raw values are in parameter units, so above 0.5 counts as on for both toggles and two-choice
    // parameters.
    return generativeProcessor.parameters.getRawParameterValue (idOf (parameter))->load() > 0.5f;
}

// Each formatter reads syncShown when it is called, so the repaints timerCallback issues after a
// sync change redraw the texts in the new units.
void DrovaneV2Editor::setTimeFormatters()
{
    // The dials show what the engine will do: divisions while synchronised, seconds otherwise.
    performanceDials[movementDial].formatter = [this] (double v)
    {
        // Synced at 30 s: (29.9 / 59.9) × 12 = 5.99, which rounds to division 6.
        return syncShown ? divisionLabel (drovanev2::movementDivision (v)) : seconds (v);
    };
    performanceDials[spaceDial].formatter = [this] (double v)
    {
        if (! syncShown)
            return seconds (v);
        // Short times can round to -1: 2.3 s gives lround(0.498) - 1 = -1, shown as "Off".
        const auto division = drovanev2::spaceDivision (v);
        return division < 0 ? juce::String ("Off") : divisionLabel (division);
    };

    for (auto& row : modulatorDials)
    {
        row[waitDial].formatter = [this] (double v)
        {
            // Dials run 0 to 100 %. At 50 the fraction is 0.5: wait is 0.25 + 59.75 × 0.25 = 15.19
            // s, or division lround(6) = 6 when synced.
            const auto fraction = v / 100.0;
            return syncShown ? divisionLabel (drovanev2::modulatorDivision (fraction)) : seconds (drovanev2::waitSeconds (fraction));
        };
        row[glideDial].formatter = [this] (double v)
        {
            const auto fraction = v / 100.0;
            return syncShown ? divisionLabel (drovanev2::modulatorDivision (fraction)) : seconds (drovanev2::glideSeconds (fraction));
        };
    }
}

//==============================================================================
void DrovaneV2Editor::paint (juce::Graphics& g)
{
    // The background is filled before the transform, so it covers the whole editor at any zoom;
    // the title is drawn in 100 % coordinates.
    g.fillAll (pluginBackground);
    g.addTransform (zoom.transform());
    drawPluginTitle (g, generativeProcessor.getName(), editorWidth);
}

void DrovaneV2Editor::resized()
{
    // The layout at 100 %: the zoom scales it as a whole.
    const auto w = zoom.content.getWidth(), h = zoom.content.getHeight();
    // At a width of 800 the play button sits at x 736, ending 24 px from the edge.
    playButton.setBounds (w - 64, 17, 40, 40);
    // At a height of 524 the tabs are 439 px tall, ending 13 px above the bottom; at 776 px wide
    // they leave 12 px on each side.
    tabs.setBounds (12, 72, 776, h - 85);

    rootLabel.setBorderSize ({});
    rootLabel.setBounds (16, 16, 200, 24);
    presetBox.setBounds (338, 12, 166, 28);
    chordToggle.setBounds (518, 12, 153, 28);
    syncToggle.setBounds (680, 12, 75, 28);

    // Twelve root buttons 3 pixels apart, ending 9 pixels before the copy button.
    const auto pw = performancePage.getWidth();
    // Integer division spreads the rounding, so widths differ by at most 1 px. With pw 770, q(k) =
    // 58k and each button is 55 px wide. The last button ends at pw - 61, 9 px before the copy
    // button at pw - 52.
    const auto q = [pw] (int k) { return k * (pw - 74) / 12; };
    for (int k = 0; k < drovane::numKeys; ++k)
        rootButtons[(size_t) k].setBounds (16 + q (k), rootButtonsY, q (k + 1) - q (k) - rootButtonGap, rootButtonHeight);
    copyButton.setBounds (pw - 52, rootButtonsY, copyButtonWidth, rootButtonHeight);

    // Both arrays follow dialColumns: Movement, Density, Space, Jump Bias, Velocity.
    const std::array<juce::Component*, 5> captions { &controlLabels[movementLabel], &controlLabels[densityLabel],
                                                     &controlLabels[spaceLabel], &jumpLabel, &velocityLabel };
    const std::array<juce::Component*, 5> dials { &performanceDials[movementDial], &performanceDials[densityDial],
                                                  &performanceDials[spaceDial], &jumpDial, &velocityDial };
    for (size_t i = 0; i < dialColumns.size(); ++i)
    {
        captions[i]->setBounds (dialColumns[i], dialCaptionY, dialWidth, dialCaptionHeight);
        dials[i]->setBounds (dialColumns[i], dialY, dialWidth, dialHeight);
    }

    // The viewport runs from y 216 to 372 with the scroll bar.
    keyboardViewport.setBounds (10, 216, 756, 145 + scrollBarThickness);
    // The keyboard is laid out only after its viewport has bounds.
    layoutKeyboard();

    layoutModulationTab();
    layoutGlobalTab();
}

//==============================================================================
void DrovaneV2Editor::timerCallback()
{
    const auto root = generativeProcessor.currentRoot.load();
    // Toggles are set without notification, so refreshing never fires onClick or requests a root.
    for (int k = 0; k < drovane::numKeys; ++k)
        rootButtons[(size_t) k].setToggleState (k == root, juce::dontSendNotification);

    const auto sync = rawParameterIsOn (Id::sync);
    // Work is done only when sync changes. Cubic scaling is off while synced, since the dials then
    // step through divisions.
    if (sync != syncShown)
    {
        // The time dials switch between seconds and divisions; every range dial's text may change.
        syncShown = sync;
        performanceDials[movementDial].cubic = ! sync;
        performanceDials[spaceDial].cubic = ! sync;
        for (auto& dial : performanceDials)
            dial.repaint();
        for (auto& row : modulatorDials)
            for (auto& dial : row)
                dial.repaint();
    }

    // The run toggle is visible only in manual mode. The play button then shows that toggle;
    // otherwise it shows the processor's published running state.
    const auto manual = rawParameterIsOn (Id::mode);
    auto& run = globalToggles[runToggle];
    run.setVisible (manual);
    const auto playing = generativeProcessor.publishedRunning.load();
    playButton.update (manual, manual ? run.getToggleState() : playing, playing);

    // The MIDI root input labels and controls are shown only while the root follows MIDI.
    const auto rootFromMidi = rawParameterIsOn (Id::tonicFromMidi);
    for (auto* c : std::initializer_list<juce::Component*> { &rootInputLabels[0], &rootInputLabels[1],
                                                            &globalCombos[rootChannelCombo], &globalCombos[rootOctaveCombo],
                                                            &globalToggles[consumeRootToggle] })
        c->setVisible (rootFromMidi);

    refreshKeys();
    refreshReadouts();
}
