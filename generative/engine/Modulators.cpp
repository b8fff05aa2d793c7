// GenerativeEngine's control tick: four slow random controllers and the expression fade-in; audio thread.
#include "generative/engine/GenerativeEngine.h"
#include "generative/engine/Modulators.h"
#include "generative/engine/Xorshift.h"

#include <algorithm>
#include <cmath>

namespace drovanev2
{
namespace
{
// Control change status; sendController ORs the channel nibble into it.
constexpr std::uint8_t controllerStatus = 0xB0;
// The control tick period; at 48 kHz it is 3600 samples.
constexpr double controlTickSeconds = 0.075;

/** A division index drawn between the divisions of two wait or glide fractions. */
int drawDivision (float lowFraction, float highFraction, double u) noexcept
{
    const auto lo = modulatorDivision (lowFraction);
    const auto hi = modulatorDivision (highFraction);
    // Truncating (hi - lo + 1) * u picks one of the divisions lo..hi while u stays below 1. With
    // lo 3, hi 5 and u 0.5: 3 * 0.5 = 1.5, which truncates to 1, giving division 4.
    return lo + static_cast<int> (static_cast<double> (hi - lo + 1) * u);
}

double between (float lo, float hi, double u) noexcept
{
    // Linear blend: with lo 0.2, hi 0.6 and u 0.25, the result is 0.3.
    return static_cast<double> (lo) + u * (static_cast<double> (hi) - static_cast<double> (lo));
}
} // namespace

int centreValue (const ModulatorSettings& modulator) noexcept
{
    // The midpoint rounded up: 23..127 gives 151 / 2 = 75, and 0..127 gives 64.
    return std::clamp ((modulator.valueMin + modulator.valueMax + 1) / 2, 0, 127);
}

double glideValue (const ModulatorState& state, std::int64_t time) noexcept
{
    // At least one sample, so a glide whose end equals its start does not divide by zero; it
    // reaches `to` one sample after it starts.
    const auto span = std::max (std::int64_t { 1 }, state.glideEnd - state.glideStart);
    const auto k = std::clamp ((double) (time - state.glideStart) / (double) span, 0.0, 1.0);
    // k is held to 0..1, so the value sits at `from` before the glide and at `to` after it. k =
    // 0.25 moves 0.15625 of the way, and k = 0.5 moves halfway.
    return state.from + (state.to - state.from) * k * k * (3.0 - 2.0 * k);
}

//==============================================================================
void GenerativeEngine::controlTick (int position, const MidiEmitter& emit)
{
    // At least one sample ahead, so the clock always moves on.
    nextControlTime = now + std::max (std::int64_t { 1 }, roundTime (controlTickSeconds * sampleRate));

    auto gain = 1.0;

    if (now < fadeLength)
    {
        // Gain rises linearly from 0 at clock time 0. With fadeLength 96000, at now 24000 the gain
        // is 0.25.
        gain = (double) now / (double) fadeLength;
        nextControlTime = std::min (nextControlTime, fadeLength);   // the last fade step lands on its end
    }

    bool modulatorOwnsExpression = false;

    for (size_t m = 0; m < modulatorStates.size(); ++m)
    {
        const auto& modulator = current.modulators[m];

        if (! modulator.enabled)
            continue;

        auto& state = modulatorStates[m];
        // A modulator that has sent nothing starts from its centre; otherwise it reads where its
        // glide is now.
        const auto value = state.lastSent >= 0 ? glideValue (state, now) : (double) centreValue (modulator);

        // The new glide starts from the current value, so a fresh target causes no jump.
        if (now >= state.nextTarget)
            drawTarget (state, modulator, value);

        // In sync each target is taken up exactly when its wait ends.
        if (current.sync)
            nextControlTime = std::min (nextControlTime, state.nextTarget);

        auto v = (int) std::lround (value);
        // Rounding happens here, and the value is held to the modulator's range.
        v = v < modulator.valueMin ? modulator.valueMin : (v > modulator.valueMax ? modulator.valueMax : v);

        if (modulator.cc == expressionController)
        {
            // The fade scales an expression modulator: 100 at gain 0.25 is sent as 25.
            v = (int) std::lround (v * gain);
            modulatorOwnsExpression = true;
        }

        // Sending only on change keeps a settled glide quiet. A non-negative lastSent also marks
        // the state as live for glideValue and rescaleModulators.
        if (v != state.lastSent)
        {
            sendController (outputChannel(), modulator.cc, v, position, emit);
            state.lastSent = v;
        }
    }

    if (modulatorOwnsExpression)
    {
        // When the modulator stops owning expression during a fade, the fade's next value is
        // always sent.
        fadeLastSent = -1;
    }
    else if (fadeInProgress())
    {
        // Gain 0.25 gives 31.75, which rounds to 32.
        const auto f = (int) std::lround (gain * 127.0);

        if (f != fadeLastSent)
        {
            sendController (outputChannel(), expressionController, f, position, emit);
            fadeLastSent = f;
        }
    }
}

void GenerativeEngine::drawTarget (ModulatorState& state, const ModulatorSettings& modulator, double value) noexcept
{
    // Always the same number of draws per target, so the sequence is fixed by the seed.
    const auto u1 = xorshift::uniform (modulatorRandom);
    // In sync mode u2 and u3 go unused. u4 and u5 are drawn on top of them, so each target takes
    // three draws free-running and five in sync.
    const auto u2 = xorshift::uniform (modulatorRandom);
    const auto u3 = xorshift::uniform (modulatorRandom);

    double glide = 0.0, wait = 0.0;

    if (current.sync)
    {
        const auto u4 = xorshift::uniform (modulatorRandom);
        const auto u5 = xorshift::uniform (modulatorRandom);
        glide = divisionSeconds (drawDivision (modulator.glideMin, modulator.glideMax, u4), current.bpm);
        // With wait fractions 0.25..0.45, the divisions are 3..5. With u5 0.5 the draw is division
        // 4, a 1/4 note, which lasts 0.5 s at 120 bpm.
        wait = divisionSeconds (drawDivision (modulator.waitMin, modulator.waitMax, u5), current.bpm);
    }
    else
    {
        glide = glideSeconds (between (modulator.glideMin, modulator.glideMax, u2));
        // The wait fraction 0.35 gives 0.25 + 59.75 * 0.1225, about 7.57 s.
        wait = waitSeconds (between (modulator.waitMin, modulator.waitMax, u3));
    }

    state.from = value;
    // The target is left unrounded; it is rounded only when sent.
    state.to = modulator.valueMin + u1 * (modulator.valueMax - modulator.valueMin);
    state.glideStart = now;
    state.glideEnd = now + samples (glide);
    // The wait counts from now, so a wait shorter than the glide draws the next target mid-glide.
    state.nextTarget = now + samples (wait);
}

void GenerativeEngine::applyModulatorChanges (const Settings& old, const Settings& next, int position, const MidiEmitter& emit)
{
    for (size_t m = 0; m < modulatorStates.size(); ++m)
    {
        const auto& before = old.modulators[m];
        const auto& after = next.modulators[m];
        const bool moved = before.enabled != after.enabled || before.cc != after.cc;

        // A modulator that is switched off or moved returns its old controller to centre on the
        // old channel. This is skipped if another enabled modulator takes that controller, or if
        // the fade is driving expression.
        if (before.enabled && (! after.enabled || after.cc != before.cc))
        {
            const bool takenOver = std::any_of (next.modulators.begin(), next.modulators.end(),
                                                [&before] (const auto& other) { return other.enabled && other.cc == before.cc; });
            const bool fadeOwnsIt = before.cc == expressionController && fadeInProgress();

            if (! takenOver && ! fadeOwnsIt)
                sendController (std::clamp (old.channel, 1, 16), before.cc, centreValue (before), position, emit);
        }

        if (moved)
            modulatorStates[m] = {};
    }
}

void GenerativeEngine::prepareModulatorsForResume (const Settings& next) noexcept
{
    // Only an expression modulator that stays on controller 11 continues its glide.
    const auto drivesExpression = [] (const ModulatorSettings& m) { return m.enabled && m.cc == expressionController; };

    for (size_t m = 0; m < modulatorStates.size(); ++m)
        if (! (drivesExpression (current.modulators[m]) && drivesExpression (next.modulators[m])))
            modulatorStates[m] = {};
}

void GenerativeEngine::rescaleModulators (double ratio) noexcept
{
    // Offsets from now are scaled, so a glide's progress at now is unchanged. A glide end 1000
    // samples ahead becomes 2000 at ratio 2.
    const auto rescale = [this, ratio] (std::int64_t time) { return now + roundTime ((double) (time - now) * ratio); };

    for (auto& state : modulatorStates)
    {
        // States that have never sent draw fresh targets anyway.
        if (state.lastSent < 0)
            continue;

        state.glideStart = rescale (state.glideStart);
        state.glideEnd = rescale (state.glideEnd);
        state.nextTarget = std::max (now, rescale (state.nextTarget));
    }
}

void GenerativeEngine::resetModulators() noexcept
{
    modulatorStates.fill ({});
}

void GenerativeEngine::startFadeIn (int position, const MidiEmitter& emit)
{
    // The first fade tick always sends its value.
    fadeLastSent = -1;

    if (current.fadeIn > 0.0)
    {
        fadeLength = samples (current.fadeIn);
        expressionValue = 0;
        // Expression drops to 0 at once, and the fade then spans clock times 0..fadeLength.
        sendController (outputChannel(), expressionController, 0, position, emit);
    }
    else
    {
        // With zero length, fadeInProgress is false and gain stays 1.
        fadeLength = 0;
    }
}

void GenerativeEngine::sendController (int channel, int controller, int value, int position, const MidiEmitter& emit)
{
    const auto clamped = std::clamp (value, 0, 127);
    // Channels 1..16 become nibbles 0..15, so channel 10 gives 0xB9.
    emit (static_cast<std::uint8_t> (controllerStatus | ((channel - 1) & 0x0F)),
          static_cast<std::uint8_t> (std::clamp (controller, 0, 127)),
          static_cast<std::uint8_t> (clamped),
          position);

    if (controller == expressionController)
        expressionValue = clamped;
}

bool GenerativeEngine::fadeInProgress() const noexcept
{
    // Using <= lets the tick landing exactly on fadeLength still send the full 127.
    return fadeLength > 0 && now <= fadeLength;
}
} // namespace drovanev2
