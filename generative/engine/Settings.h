#pragma once

#include <array>
#include <cstdint>

#include "shared/MidiNumbers.h"

// The plain per-block record the processor hands to the note engine, the table of
// tempo-synchronised note divisions, and the rules that map the time controls
// onto seconds or divisions (shared with the editor's dial texts).
namespace drovanev2
{
inline constexpr int numModulators = 4;

/** The controller the fade-in rides and an expression modulator moves. */
inline constexpr int expressionController = drovane::midi::expression;

struct ModulatorSettings
{
    bool enabled = false;
    std::int32_t cc = expressionController;
    std::int32_t valueMin = 23;
    std::int32_t valueMax = 127;
    float waitMin = 0.25f;
    float waitMax = 0.45f;
    float glideMin = 0.15f;
    float glideMax = 0.35f;
};

struct Settings
{
    std::int32_t channel = 1;
    std::int32_t root = 2;
    std::int32_t seed = 1;   // 0: a fresh seed at every start
    std::int32_t densityMin = 1;
    std::int32_t densityMax = 3;
    double movementMin = 5.0;
    double movementMax = 15.0;
    double spaceMin = 0.0;
    double spaceMax = 0.0;
    bool sync = false;
    bool chordMovement = true;
    double bpm = 120.0;
    double jumpBias = 0.5;
    double fadeIn = 0.0;
    std::int32_t velocityMin = 90;
    std::int32_t velocityMax = 110;
    std::uint64_t selected = 0;
    std::uint64_t locked = 0;
    std::array<ModulatorSettings, numModulators> modulators { defaultModulators() };

    static constexpr std::array<ModulatorSettings, numModulators> defaultModulators()
    {
        std::array<ModulatorSettings, numModulators> m {};
        m[0].enabled = true;
        return m;
    }
};

struct Division
{
    const char* label;
    double beats;   // quarter note = 1 beat
};

inline constexpr std::array<Division, 13> divisions { {
    { "1/8T", 1.0 / 3.0 },
    { "1/8", 0.5 },
    { "1/4T", 2.0 / 3.0 },
    { "1/8D", 0.75 },
    { "1/4", 1.0 },
    { "1/2T", 4.0 / 3.0 },
    { "1/4D", 1.5 },
    { "1/2", 2.0 },
    { "1/2D", 3.0 },
    { "1", 4.0 },
    { "2", 8.0 },
    { "4", 16.0 },
    { "8", 32.0 },
} };

/** x limited to 0..1; anything negative (or NaN) gives 0. */
double clamp01 (double x) noexcept;

/** Length of a division in seconds at the given tempo; an index below 0 lasts 0 s. */
double divisionSeconds (int divisionIndex, double bpm) noexcept;

/** Movement seconds (0.1..60) as a division index 0..12. */
int movementDivision (double seconds) noexcept;

/** Space seconds (0..60) as a division index -1..12, where -1 means no rest. */
int spaceDivision (double seconds) noexcept;

/** The movement seconds that movementDivision reads back as this division. */
float movementStoredForm (int divisionIndex) noexcept;

/** The space seconds that spaceDivision reads back as this division (-1 to 12). */
float spaceStoredForm (int divisionIndex) noexcept;

/** A modulator wait or glide fraction as a division index 0..12. */
int modulatorDivision (double fraction) noexcept;

/** Free-running modulator wait, 0.25..60 s, fine at the short end. */
double waitSeconds (double fraction) noexcept;

/** Free-running modulator glide, 0.15..8 s. */
double glideSeconds (double fraction) noexcept;
} // namespace drovanev2
