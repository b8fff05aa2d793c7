// The built-in programs: their pitch maps and stored times, and DrovaneV2Processor's program
// members (names, choosing one); message thread.
#include "generative/processor/Presets.h"
#include "generative/engine/PitchGrid.h"
#include "generative/processor/DrovaneV2Processor.h"

#include <cmath>

namespace
{
struct Preset
{
    std::int32_t lowNote, highNote;
    std::int32_t densityMin, densityMax;
    float movementMin, movementMax;
    float spaceMin, spaceMax;
};

// Programs 0..6 use their own row; each "(minor)" program 7..10 shares the row of
// its major twin (program - 4). The drones take their pitches from the root alone.
constexpr Preset presets[] = {
    {  0,  0, 0, 0, 5.0f, 15.0f, 0.0f, 0.0f },   // Drone
    {  0,  0, 0, 0, 5.0f, 15.0f, 0.0f, 0.0f },   // Drone Low
    {  0,  0, 0, 0, 5.0f, 15.0f, 0.0f, 0.0f },   // Drone 1+5
    { 60, 71, 2, 4, 5.0f, 12.0f, 1.0f, 4.0f },   // Texture
    { 54, 77, 4, 7, 5.0f, 12.0f, 1.0f, 3.0f },   // Texture Thick
    { 67, 83, 1, 1, 0.2f,  0.5f, 0.0f, 0.1f },   // Melody
    { 67, 83, 1, 2, 0.4f,  1.2f, 1.0f, 4.0f },   // Sprinkle
};

constexpr int firstMinorProgram = 7;
constexpr int numDronePrograms = 3;

const Preset& presetOf (int program)
{
    return presets[program < firstMinorProgram ? program : program - 4];
}
} // namespace

namespace drovanev2
{
PitchMap programMap (int program, int root) noexcept
{
    if (program < 0 || program >= DrovaneV2Processor::numPrograms)
        return {};

    if (program < numDronePrograms)
    {
        // "Drone" and "Drone 1+5" sit an octave above the grid's bottom; "Drone 1+5" adds the fifth.
        const std::uint64_t pattern = program == 2 ? 0x81u : 0x1u;
        const int offset = program == 1 ? 0 : 12;
        const auto mask = pattern << (root + offset);
        return { mask, mask };
    }

    const auto& preset = presetOf (program);
    const auto& steps = program >= firstMinorProgram ? minorPentatonic : majorPentatonic;
    return { scaleMask (root, preset.lowNote, preset.highNote, steps), 0 };
}

float toPresetTime (float seconds, bool isSpace, bool sync) noexcept
{
    if (! sync)
        return seconds;

    const double beats = 2.0 * (double) seconds;   // at the reference tempo of 120 BPM

    if (isSpace && beats < 1.0 / 6.0)
        return 0.0f;

    // The nearest division; an exact tie keeps the shorter one.
    int nearest = 0;
    for (int i = 1; i < (int) divisions.size(); ++i)
        if (std::abs (divisions[(size_t) i].beats - beats) < std::abs (divisions[(size_t) nearest].beats - beats))
            nearest = i;

    return isSpace ? spaceStoredForm (nearest) : movementStoredForm (nearest);
}
} // namespace drovanev2

//==============================================================================
int DrovaneV2Processor::getNumPrograms() { return numPrograms; }
int DrovaneV2Processor::getCurrentProgram() { return currentProgram.load(); }

const juce::String DrovaneV2Processor::getProgramName (int index)
{
    return index >= 0 && index < getNumPrograms() ? juce::String (presetNames[index]) : juce::String();
}

void DrovaneV2Processor::changeProgramName (int, const juce::String&) {}

void DrovaneV2Processor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;

    currentProgram.store (index);

    // The audio thread may snapshot between two roots; that mixes maps for one block only.
    for (int root = 0; root < numKeys; ++root)
    {
        const auto map = drovanev2::programMap (index, root);
        rootMaps[(size_t) root].locked.store (map.locked);
        rootMaps[(size_t) root].selected.store (map.selected);
    }

    const auto& preset = presetOf (index);
    using Id = drovanev2::ParameterIndex;
    const bool sync = parameterValues[(size_t) Id::sync]->load() > 0.5f;

    const std::pair<Id, float> values[] = {
        { Id::movementMin, drovanev2::toPresetTime (preset.movementMin, false, sync) },
        { Id::movementMax, drovanev2::toPresetTime (preset.movementMax, false, sync) },
        { Id::spaceMin, drovanev2::toPresetTime (preset.spaceMin, true, sync) },
        { Id::spaceMax, drovanev2::toPresetTime (preset.spaceMax, true, sync) },
        { Id::densityMin, (float) preset.densityMin },
        { Id::densityMax, (float) preset.densityMax },
    };

    for (const auto& [id, value] : values)
    {
        auto* parameter = parameters.getParameter (drovanev2::idOf (id));
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}
