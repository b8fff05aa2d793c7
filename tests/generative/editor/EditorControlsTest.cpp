/*
 * Each test drives the editor through the fixture's probe, set() and click() and checks the
 * processor's parameters, maps and root, or stores values the processor publishes and calls the
 * editor's timerCallback by hand to check what the controls show. Calling the refresh directly
 * means each expectation follows exactly one refresh, with no timer to wait for.
 */
#include "EditorFixture.h"
#include "tests/support/PitchMasks.h"

namespace
{
using testsupport::notes;
using EditorControls = EditorFixture;

TEST_F (EditorControls, DialTextsFollowSync)
{
    // The order is fixed so that one vector compares all eight texts; the first modulator's dials
    // are read as [1], [2], then [0], and the expected vectors follow that order.
    const auto texts = [this]
    {
        return std::vector<juce::String> { ui.performanceDials[0].getText(), ui.performanceDials[1].getText(),
                                           ui.performanceDials[2].getText(), ui.jumpDial.getText(), ui.velocityDial.getText(),
                                           ui.modulatorDials[0][1].getText(), ui.modulatorDials[0][2].getText(),
                                           ui.modulatorDials[0][0].getText() };
    };

    // With sync off, the time ranges read in seconds and the first performance dial spreads its
    // values cubically.
    EXPECT_EQ (texts(), (std::vector<juce::String> { "5.0 s - 15.0 s", "1 - 3 notes", "0.0 s - 0.0 s", "50%", "90 - 110",
                                                     "4.0 s - 12.3 s", "0.3 s - 1.1 s", "23 - 127" }));
    EXPECT_TRUE (ui.performanceDials[0].cubic);

    set ("sync", 1.0f);
    // The texts are compared only after one refresh, as the editor's timer would bring them in
    // line with sync.
    editor->timerCallback();
    // With sync on, the seconds become note divisions and "0.0 s - 0.0 s" reads "Off - Off", while
    // the note count, jump, velocity and last modulator dial keep their texts.
    EXPECT_EQ (texts(), (std::vector<juce::String> { "1/8 - 1/8D", "1 - 3 notes", "Off - Off", "50%", "90 - 110",
                                                     "1/8D - 1/2T", "1/4T - 1/4", "23 - 127" }));
    EXPECT_FALSE (ui.performanceDials[0].cubic) << "divisions are spread linearly";
    EXPECT_FALSE (ui.performanceDials[2].cubic);
    EXPECT_FALSE (ui.performanceDials[1].cubic);
}

TEST_F (EditorControls, ChoosingAPresetAppliesItAndTheBoxOffersItAgain)
{
    ui.presetBox.setSelectedId (4, juce::sendNotificationSync);   // "Texture"
    EXPECT_EQ (processor.rootMaps[0].selected.load(), notes ({ 60, 62, 64, 67, 69 }));
    // The box drops back to nothing selected, so choosing the same id again still counts as a
    // change.
    EXPECT_EQ (ui.presetBox.getSelectedId(), 0);
    EXPECT_EQ (ui.presetBox.getText(), "");
    EXPECT_EQ (ui.presetBox.getTextWhenNothingSelected(), "Load preset");

    // The map is cleared first, so that matching the preset again shows the second choice was
    // applied rather than left over.
    processor.rootMaps[0].selected.store (0);
    ui.presetBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (processor.rootMaps[0].selected.load(), notes ({ 60, 62, 64, 67, 69 })) << "the same preset again";
    // Box id 4 gives program 3: ids are the program index plus one.
    EXPECT_EQ (processor.getCurrentProgram(), 3);
}

TEST_F (EditorControls, RootButtonsAndCopySpeakToTheProcessor)
{
    click (ui.rootButtons[7]);
    EXPECT_EQ (processor.currentRoot.load(), 7);
    EXPECT_TRUE (ui.rootButtons[7].getToggleState());
    EXPECT_FALSE (ui.rootButtons[2].getToggleState());

    processor.currentRoot.store (4);   // as the audio thread does for a MIDI root note
    // The refresh moves the toggle to the root the processor now holds.
    editor->timerCallback();
    EXPECT_TRUE (ui.rootButtons[4].getToggleState());
    EXPECT_FALSE (ui.rootButtons[7].getToggleState());

    // Copy takes the current root's map to the next root, shifted up a semitone: note 60 under
    // root 4 becomes 61 under root 5.
    processor.rootMaps[4].selected.store (notes ({ 60 }));
    click (ui.copyButton);
    EXPECT_EQ (processor.rootMaps[5].selected.load(), notes ({ 61 }));
}

TEST_F (EditorControls, KeysAndLocksToggleTheCurrentRootsMap)
{
    const auto note = 66;   // F#4: in D's selection, not in C's
    // Key and lock grids start at note 36, so note 66 is index 30.
    auto& key = ui.pitchButtons[(size_t) (note - 36)];
    auto& lock = ui.lockButtons[(size_t) (note - 36)];
    // A lock is shown only for a selected key, so the note must be in the current root's selection
    // before its lock can be clicked.
    ASSERT_NE (processor.selectedPitches() & notes ({ note }), 0u);
    EXPECT_TRUE (lock.isVisible());

    click (lock);
    EXPECT_EQ (processor.lockedPitches(), notes ({ note }));
    EXPECT_TRUE (lock.getToggleState());

    click (key);
    EXPECT_EQ (processor.selectedPitches() & notes ({ note }), 0u);
    EXPECT_EQ (processor.lockedPitches(), 0u) << "deselecting drops the lock";
    EXPECT_FALSE (lock.isVisible());

    // Selecting the key again shows its lock, but the lock dropped on deselection does not come
    // back.
    click (key);
    EXPECT_NE (processor.selectedPitches() & notes ({ note }), 0u);
    EXPECT_TRUE (lock.isVisible());
    EXPECT_FALSE (lock.getToggleState()) << "selected again, unlocked";
    EXPECT_EQ (processor.rootMaps[0].selected.load() & notes ({ note }), 0u) << "only the current root's map changed";
}

TEST_F (EditorControls, CcLabelTakesThreeDigitsLimitedTo119)
{
    // Label 1 is the second modulator's and edits the lfo2_cc parameter.
    auto& label = ui.ccLabels[1];
    EXPECT_EQ (label.getText(), "1");
    EXPECT_EQ (label.getTitle(), "Modulator 2 CC");

    label.showEditor();
    auto* textEditor = label.getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr);
    textEditor->setText ({});
    textEditor->insertTextAtCaret ("1274");
    // The editor refuses a fourth digit, so "1274" becomes "127".
    EXPECT_EQ (textEditor->getText(), "127") << "a fourth digit is refused";
    label.hideEditor (false);
    // 127 is past the limit and is stored as 119.
    EXPECT_EQ (value ("lfo2_cc"), 119.0f);
    EXPECT_EQ (label.getText(), "119");

    label.showEditor();
    label.getCurrentTextEditor()->setText ({});
    label.hideEditor (false);
    EXPECT_EQ (value ("lfo2_cc"), 119.0f) << "an empty text changes nothing";
    EXPECT_EQ (label.getText(), "119");

    set ("lfo2_cc", 74.0f);   // host automation
    // The label follows the parameter through the message loop rather than a refresh call, so the
    // loop runs before the check.
    testsupport::runMessageLoop (20);
    EXPECT_EQ (label.getText(), "74");
}

TEST_F (EditorControls, ReadoutsShowSentValuesAndTakeNoInput)
{
    auto& readout = ui.ccReadouts[0];
    // Before anything is published, the readout shows no text and a fully transparent thumb.
    EXPECT_EQ (readout.getTextFromValue (readout.getValue()), "") << "nothing sent yet";
    EXPECT_EQ (readout.findColour (juce::Slider::thumbColourId).getAlpha(), 0);

    // Even a value of 0 counts as sent: the text appears and the thumb turns white.
    processor.publishedModulatorValues[0].store (0);
    editor->timerCallback();
    EXPECT_EQ (readout.getTextFromValue (readout.getValue()), "0");
    EXPECT_EQ (readout.findColour (juce::Slider::thumbColourId), juce::Colours::white);

    processor.publishedModulatorValues[0].store (90);
    editor->timerCallback();
    EXPECT_EQ (readout.getValue(), 90.0);

    // The readout takes no clicks for itself or its children, so a click at its centre goes to
    // whatever lies under it on the page.
    bool clicks = true, childClicks = true;
    readout.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_NE (ui.modulationPage.getComponentAt (readout.getBounds().getCentre()), &readout);

    // A wheel step sent straight to the readout still leaves its value at 90.
    const juce::MouseWheelDetails wheel { 0.0f, 1.0f, false, false, false };
    readout.mouseWheelMove ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              &readout, &readout, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false },
                            wheel);
    EXPECT_EQ (readout.getValue(), 90.0);
}

TEST_F (EditorControls, FadeInReadsOffAtZero)
{
    EXPECT_EQ (ui.fadeInSlider.getTextFromValue (0.0), "Off");
    set ("fadeIn", 2.5f);
    EXPECT_EQ (ui.fadeInSlider.getTextFromValue (ui.fadeInSlider.getValue()), "2.5 s");
}

TEST_F (EditorControls, GlobalCaptionsAreUpperCase)
{
    EXPECT_EQ (ui.controlLabels[0].getText(), "PLAYBACK MODE");
    EXPECT_EQ (ui.controlLabels[4].getText(), "OUTPUT MIDI CHANNEL");
    EXPECT_EQ (ui.fadeInLabel.getText(), "FADE IN");
    EXPECT_EQ (ui.rootInputLabels[0].getText(), "ROOT INPUT CHANNEL");
    EXPECT_EQ (ui.rootInputLabels[1].getText(), "ROOT INPUT OCTAVE");
    // Only the global captions are upper case; performance captions, combo titles and combo items
    // keep their case.
    EXPECT_EQ (ui.controlLabels[1].getText(), "Movement") << "Performance captions keep their case";
    EXPECT_EQ (ui.globalCombos[0].getTitle(), "Playback Mode");
    EXPECT_EQ (ui.globalCombos[0].getItemText (0), "Host Transport");
    EXPECT_EQ (ui.globalCombos[2].getItemText (1), "C-1");
}

TEST_F (EditorControls, VisibilityFollowsModeAndRootFromMidi)
{
    auto& run = ui.globalToggles[0];
    const std::array<juce::Component*, 5> rootInputs { &ui.rootInputLabels[0], &ui.rootInputLabels[1], &ui.globalCombos[1],
                                                       &ui.globalCombos[2], &ui.globalToggles[4] };
    const auto rootInputsVisible = [&] { return std::all_of (rootInputs.begin(), rootInputs.end(), [] (auto* c) { return c->isVisible(); }); };
    const auto rootInputsHidden = [&] { return std::none_of (rootInputs.begin(), rootInputs.end(), [] (auto* c) { return c->isVisible(); }); };

    // In mode 0 the Run toggle is hidden, the play button is disabled and the root inputs are
    // hidden.
    EXPECT_FALSE (run.isVisible()) << "Transport mode";
    EXPECT_FALSE (ui.playButton.isEnabled());
    EXPECT_TRUE (rootInputsHidden());

    processor.publishedRunning.store (true);
    editor->timerCallback();
    // In this mode the button text follows the running state the engine publishes.
    EXPECT_EQ (ui.playButton.getButtonText(), "Stop playback") << "follows the engine";

    set ("mode", 1.0f);
    set ("tonicFromMidi", 1.0f);
    editor->timerCallback();
    EXPECT_TRUE (run.isVisible());
    EXPECT_TRUE (ui.playButton.isEnabled());
    // In mode 1 the text follows the run parameter instead, which is still off although the engine
    // reported running.
    EXPECT_EQ (ui.playButton.getButtonText(), "Start playback") << "follows the Run toggle";
    EXPECT_TRUE (rootInputsVisible());

    set ("tonicFromMidi", 0.0f);
    set ("consumeTonic", 0.0f);
    editor->timerCallback();
    EXPECT_TRUE (rootInputsHidden());
    // Hiding the root inputs leaves the value set while they were shown.
    EXPECT_EQ (value ("consumeTonic"), 0.0f) << "hidden controls keep their values";

    // In mode 1 the play button switches the run parameter and the Run toggle with it.
    click (ui.playButton);
    EXPECT_EQ (value ("run"), 1.0f);
    EXPECT_TRUE (run.getToggleState());
    EXPECT_EQ (ui.playButton.getButtonText(), "Stop playback");
}

// Each toggle, found by the text a user reads, switches its own parameter and no other.
TEST_F (EditorControls, GlobalTogglesEachSwitchTheirOwnParameter)
{
    const std::pair<const char*, const char*> cases[] {
        { "Run", "run" },
        { "Pass MIDI Notes", "passThrough" },
        { "Pass MIDI CC", "ccPassThrough" },
        { "Set Root Key from MIDI", "tonicFromMidi" },
        { "Consume Root Key Notes", "consumeTonic" },
    };
    // Mode 1 with tonicFromMidi on, as in the previous test, shows every toggle listed in the
    // cases.
    set ("mode", 1.0f);
    set ("tonicFromMidi", 1.0f);
    editor->timerCallback();

    const auto& parameters = processor.getParameters();
    for (const auto& [text, id] : cases)
    {
        const auto toggle = std::find_if (ui.globalToggles.begin(), ui.globalToggles.end(),
                                          [text = text] (auto& t) { return t.getButtonText() == text; });
        ASSERT_NE (toggle, ui.globalToggles.end()) << text;

        // Every parameter's value is taken before each click, so the check below sees what this
        // one click changed.
        std::vector<float> before;
        for (const auto* p : parameters)
            before.push_back (p->getValue());
        click (*toggle);

        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto paramId = dynamic_cast<juce::RangedAudioParameter*> (parameters[i])->getParameterID();
            // A toggle flips between 0 and 1, so its new value is one minus the old.
            if (paramId == id)
                EXPECT_EQ (parameters[i]->getValue(), 1.0f - before[(size_t) i]) << text;
            else
                EXPECT_EQ (parameters[i]->getValue(), before[(size_t) i]) << text << " changed " << paramId;
        }
        EXPECT_EQ (toggle->getToggleState(), value (id) == 1.0f) << text;
    }
}

TEST_F (EditorControls, KeyColoursShowSelectionAndSoundingNotes)
{
    // Colours are compared as ARGB, with keys indexed from note 36.
    const auto colourOf = [this] (int note) { return ui.pitchButtons[(size_t) (note - 36)].findColour (juce::TextButton::buttonColourId).getARGB(); };

    // D and F# are in the current root's selection; C and C# are not.
    EXPECT_EQ (colourOf (62), 0xff93aefa) << "selected white";
    EXPECT_EQ (colourOf (60), 0xffe0e5e8) << "unselected white";
    EXPECT_EQ (colourOf (66), 0xff456ac3) << "selected black";
    EXPECT_EQ (colourOf (61), 0xff20252c) << "unselected black";

    // Index 26 is note 62; a nonzero velocity gives the sounding colour over the selection colour
    // and starts particles.
    processor.publishedVelocities[62 - 36].store (100);
    editor->timerCallback();
    EXPECT_EQ (colourOf (62), 0xff43c6b1) << "sounding";
    EXPECT_TRUE (ui.keyboard.particlesShown);

    // One refresh with velocity 0 restores the selection colour, while the particles already shown
    // stay.
    processor.publishedVelocities[62 - 36].store (0);
    editor->timerCallback();
    EXPECT_EQ (colourOf (62), 0xff93aefa) << "back to the selection colour at once";
    EXPECT_TRUE (ui.keyboard.particlesShown) << "its particles keep rising";
}
} // namespace
