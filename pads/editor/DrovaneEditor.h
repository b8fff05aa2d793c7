#pragma once

#include "pads/editor/EditorButtons.h"
#include "pads/editor/PlacementJob.h"
#include "pads/editor/PlacementReport.h"
#include "pads/processor/DrovaneProcessor.h"
#include "shared/EditorZoom.h"
#include "shared/PlaybackButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** Velloran's window: twelve key buttons showing each key's level, the button that
    assigns a file to the selected key, playback controls and three sliders. Files
    dropped onto it go to the key under the pointer (one file) or by their names, and
    where a name gives no key, by their sound.

    Reads the processor 30 times a second through its atomics and getters; changes it
    only through parameter attachments, requestKey, setPlaying and assignFiles.
*/
class DrovaneEditor : public juce::AudioProcessorEditor,
                      public juce::FileDragAndDropTarget,   // public: the framework finds it by dynamic_cast
                      private juce::Timer
{
public:
    explicit DrovaneEditor (DrovaneProcessor&);
    ~DrovaneEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The host's scale (VST3 content scale, LV2 ui:scaleFactor) becomes the zoom. */
    void setScaleFactor (float scale) override { zoom.setHostScale (scale); }

    /** Scales the window; the controls live in its content, laid out at 800 x 410. */
    drovane::EditorZoom zoom;

    /** Refreshes every control from the processor; also called after each user action. */
    void timerCallback() override;

    /** Shows the file dialog with the FileBrowserComponent flags given and reports the
        files chosen (none when cancelled) once it closes. Opens the system's dialog
        unless replaced, as tests do. */
    using FileDialog = std::function<void (juce::FileChooser&, int flags, std::function<void (const juce::Array<juce::File>&)> done)>;
    FileDialog showFileDialog;

    // Files dragged over the window: one file on a key button goes to that key (on the
    // file button, to the selected key); anything else goes by the files' names, or by
    // listening to them.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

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
    void refreshFileButton();
    void chooseFile();
    void filesChosen (int key, juce::Array<juce::File> results);

    int keyTakingDrop (const juce::StringArray& files, juce::Point<int> position) const;
    void showDropTargets (const juce::StringArray& files, juce::Point<int> position);
    void place (const drovane::Placement& placement, bool reportPlainAssignment);
    void placeByNameAndSound (const juce::Array<juce::File>& files);

    DrovaneProcessor& processor;
    std::atomic<float>& playbackMode;

    std::array<std::unique_ptr<PadButton>, DrovaneProcessor::numKeys> pads;
    FileButton fileButton;
    PlaybackButton playbackButton;
    juce::ToggleButton midiToggle;
    juce::ToggleButton fillToggle;
    juce::ComboBox modeBox;
    juce::Label playbackLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> midiAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> fillAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> modeAttachment;

    juce::Slider crossfadeSlider, fadeSlider, volumeSlider;
    juce::Label crossfadeLabel, fadeLabel, volumeLabel;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 3> sliderAttachments;

    std::unique_ptr<juce::FileChooser> chooser;
    int shownKey = 0;

    std::vector<int> keysByName;   // the keys the files being dragged would take by name
    PlacementReport report;        // shown on the file button until the next action
    PlacementJob placementJob;     // files being listened to before they are placed

    juce::TooltipWindow tooltipWindow { &zoom.content, 700 };   // in the content, so that tips zoom too

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrovaneEditor)
};
