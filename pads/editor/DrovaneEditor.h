#pragma once

#include "pads/editor/EditorButtons.h"
#include "pads/processor/DrovaneProcessor.h"
#include "shared/PlaybackButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

/** Velloran's window: twelve key buttons showing each key's level, the button that
    assigns a file to the selected key, playback controls and three sliders.

    Reads the processor 30 times a second through its atomics and getters; changes it
    only through parameter attachments, requestKey, setPlaying and loadFile.
*/
class DrovaneEditor : public juce::AudioProcessorEditor,
                      private juce::Timer
{
public:
    explicit DrovaneEditor (DrovaneProcessor&);
    ~DrovaneEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Refreshes every control from the processor; also called after each user action. */
    void timerCallback() override;

    /** Shows the file dialog and reports its result (an empty File when cancelled) once it
        closes. Opens the system's dialog unless replaced, as tests do. */
    using FileDialog = std::function<void (juce::FileChooser&, std::function<void (const juce::File&)> done)>;
    FileDialog showFileDialog;

private:
    struct SliderRow
    {
        juce::Slider& slider;
        juce::Label& label;
        const char* parameterID;
        const char* text;
        const char* suffix;
    };

    std::array<SliderRow, 3> sliderRows();

    // Steps of construction, in the order the controls stack.
    void addPadButtons();
    void addPlaybackChoices();
    void addFileAndPlayButtons();
    void addSliderRows();
    void chooseFile();
    void fileChosen (int key, const juce::File& result);

    DrovaneProcessor& processor;
    std::atomic<float>& playbackMode;

    std::array<std::unique_ptr<PadButton>, DrovaneProcessor::numKeys> pads;
    FileButton fileButton;
    PlaybackButton playbackButton;
    juce::ToggleButton midiToggle;
    juce::ComboBox modeBox;
    juce::Label playbackLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> midiAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> modeAttachment;

    juce::Slider crossfadeSlider, fadeSlider, volumeSlider;
    juce::Label crossfadeLabel, fadeLabel, volumeLabel;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 3> sliderAttachments;

    std::unique_ptr<juce::FileChooser> chooser;
    int shownKey = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrovaneEditor)
};
