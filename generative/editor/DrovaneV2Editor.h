#pragma once

#include "generative/engine/PitchGrid.h"
#include "generative/processor/DrovaneV2Processor.h"
#include "shared/EditorZoom.h"
#include "shared/GlobalPanel.h"
#include "shared/PlaybackButton.h"
#include "shared/PluginHeader.h"
#include "shared/PluginTabs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** Ostrevo's window: the shared header with the start/stop button and three tabs,
    Performance (root, presets, range dials, pitch keyboard), Modulation (the four
    controller modulators) and Global (playback and MIDI routing). Controls are bound
    to parameters by attachments; a 30 Hz timer mirrors the processor's root, maps
    and published engine view into them. Message thread only. */
class DrovaneV2Editor : public juce::AudioProcessorEditor,
                        private juce::Timer
{
public:
    /** A 270-degree arc dial over a min/max pair (or one value) held by two hidden
        sliders that the editor attaches to parameters. Either end is dragged on the arc:
        whichever is nearer to the pointer, never past the other. */
    class RangeDial : public juce::Component,
                      public juce::TooltipClient
    {
    public:
        RangeDial();

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        /** The value, in the holders' range, that a pointer at this position stands for. */
        double valueAt (juce::Point<float> position);

        /** What the dial writes under its arc: the range (smaller end first) or the value, with the suffix. */
        juce::String getText();

        juce::String getTooltip() override { return low.getTooltip(); }

        juce::Slider low, high;                          // value holders, never shown
        juce::String suffix;                             // appended to the whole text
        bool cubic = false;                              // arc position = cube root of the proportion
        bool singleValue = false;                        // only low is shown and dragged
        std::function<juce::String (double)> formatter;  // one value as text; whole numbers if empty

    private:
        float angleOf (juce::Slider& holder);
        juce::String textOf (double value) const;
        void strokeArc (juce::Graphics&, float fromAngle, float toAngle) const;

        juce::Slider* dragging = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RangeDial)
    };

    /** The padlock above a selected key; its toggle state is the pitch's lock. */
    class LockButton : public juce::Button
    {
    public:
        LockButton();

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockButton)
    };

    /** The five-octave keyboard that carries the pitch keys and lock buttons, and draws
        the particles rising from sounding keys over them. */
    class Keyboard : public juce::Component
    {
    public:
        /** Particles of one key: a ring of six, one born per spawn interval while the key sounds. */
        struct Emitter
        {
            struct Particle
            {
                double born = 0;   // ms; 0 = none
                float drift = 0;   // horizontal offset in pixels
            };

            static constexpr double lifeMs = 950.0;

            /** Spawns a particle when one is due; true while the last spawn is younger than a particle's life. */
            bool update (double now, int velocity);
            bool isActive (double now) const noexcept;

            std::array<Particle, 6> particles {};
            size_t next = 0;
            double lastSpawn = 0;   // ms; 0 = never
        };

        explicit Keyboard (DrovaneV2Editor& ownerEditor) : owner (&ownerEditor) {}

        void paintOverChildren (juce::Graphics&) override;

        std::array<Emitter, drovanev2::gridSize> emitters {};
        bool particlesShown = false;

    private:
        DrovaneV2Editor* owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Keyboard)
    };

    /** The window's look: the shared tab look plus the drawing of root buttons, the copy
        icon, octave names and controller readouts, chosen by component properties. */
    class FlatLook : public PluginTabLook
    {
    public:
        // Component properties (set true) that select the special drawing.
        static const juce::Identifier rootKey, copyRootMap, octaveLabel, ccReadout;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                               float sliderPos, float minSliderPos, float maxSliderPos,
                               juce::Slider::SliderStyle, juce::Slider&) override;
        juce::Label* createSliderTextBox (juce::Slider&) override;
    };

    explicit DrovaneV2Editor (DrovaneV2Processor&);
    ~DrovaneV2Editor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** The host's scale (VST3 content scale, LV2 ui:scaleFactor) becomes the zoom. */
    void setScaleFactor (float scale) override { zoom.setHostScale (scale); }

private:
    friend struct DrovaneV2EditorProbe;   // lets the editor tests reach the controls

    static constexpr int numModulators = DrovaneV2Processor::numModulators;

    // Captions in controlLabels, by role.
    enum ControlLabel { playbackModeLabel, movementLabel, densityLabel, spaceLabel, outputChannelLabel, numControlLabels };
    // Dials of one modulator row, and of the Performance tab.
    enum ModulatorDial { valueDial, waitDial, glideDial };
    enum PerformanceDial { movementDial, densityDial, spaceDial };
    // Controls of the Global tab, in the order they are built.
    enum GlobalCombo { modeCombo, rootChannelCombo, rootOctaveCombo, numGlobalCombos };
    enum GlobalToggle { runToggle, passNotesToggle, passControllersToggle, rootFromMidiToggle, consumeRootToggle, numGlobalToggles };

    // Construction, in its steps.
    void setUpLook();
    void buildRootRow();
    void buildPresetBox();
    void buildMovementToggles();
    void buildRangeDials();
    void buildModulationTab();
    void buildModulationHeaders();
    void buildModulatorToggle (int modulator);
    void buildCcReadout (int modulator);
    void buildCcLabel (int modulator);
    void buildModulatorDials (int modulator);
    void buildGlobalCombos();
    void buildGlobalControls();
    void buildKeyboard();
    void setTimeFormatters();
    void layoutModulationTab();
    void layoutGlobalTab();
    void layoutKeyboard();
    void refreshKeys();
    void refreshReadouts();

    void attachSlider (const juce::String& parameterID, juce::Slider&);
    void attachButton (const juce::String& parameterID, juce::Button&);
    void attachCombo (const juce::String& parameterID, juce::ComboBox&);
    bool rawParameterIsOn (drovanev2::ParameterIndex) const;

    DrovaneV2Processor& generativeProcessor;

public:
    /** Scales the window; the controls live in its content, laid out at 800 x 524. */
    drovane::EditorZoom zoom;

private:
    FlatLook look;
    PlaybackButton playButton;
    juce::Component performancePage, modulationPage;
    GlobalPanel globalPanel;
    PluginTabs tabs;
    std::array<juce::ToggleButton, numModulators> modulatorToggles;
    std::array<juce::Slider, numModulators> ccReadouts;
    std::array<juce::Label, 5> modulationHeaders;
    std::array<juce::Label, numModulators> ccLabels;
    std::array<std::unique_ptr<juce::ParameterAttachment>, numModulators> ccAttachments;
    std::array<std::array<RangeDial, 3>, numModulators> modulatorDials;
    std::array<juce::Label, numControlLabels> controlLabels;
    std::array<juce::ComboBox, numGlobalCombos> globalCombos;
    std::array<juce::Label, 2> rootInputLabels;
    juce::Label rootLabel;
    juce::ComboBox presetBox;
    juce::ToggleButton syncToggle { "Sync" }, chordToggle { "Chord Movement" };
    bool syncShown = false;
    std::array<juce::TextButton, drovane::numKeys> rootButtons;
    juce::TextButton copyButton;
    juce::TooltipWindow tooltipWindow { &zoom.content, 700 };   // in the content, so that tips zoom too
    juce::Slider channelSlider, fadeInSlider;
    RangeDial jumpDial, velocityDial;
    juce::Label jumpLabel, velocityLabel;
    juce::Label fadeInLabel;
    std::array<RangeDial, 3> performanceDials;
    std::array<juce::ToggleButton, numGlobalToggles> globalToggles;
    Keyboard keyboard { *this };
    juce::Viewport keyboardViewport;
    std::array<juce::TextButton, drovanev2::gridSize> pitchButtons;
    std::array<LockButton, drovanev2::gridSize> lockButtons;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    // The values the readouts show, so that an unchanged tick builds no text.
    std::array<int, numModulators> shownModulatorValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrovaneV2Editor)
};

/** Gives a caption of the Global tab its look: upper case, light and widely spaced. */
void styleControlLabel (juce::Label& label);
