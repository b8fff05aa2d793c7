// DrovaneV2Processor::settings(): the engine's view of the parameters and maps; audio thread, atomics only.
#include "generative/processor/DrovaneV2Processor.h"
#include "generative/processor/ParameterIds.h"

#include <algorithm>
#include <bitset>

namespace
{
using Id = drovanev2::ParameterIndex;
using Field = drovanev2::ModulatorField;

// Sorts a pair so that a range whose minimum is set above its maximum still reaches the engine as
// low then high; a = 110, b = 90 gives low 90, high 110.
template <typename Type>
void ordered (Type a, Type b, Type& low, Type& high)
{
    low = std::min (a, b);
    high = std::max (a, b);
}
} // namespace

drovanev2::Settings DrovaneV2Processor::settings() const
{
    const auto value = [this] (Id id) { return parameterValues[(size_t) id]->load(); };
    // The cast drops the fraction toward zero, so a stored 63.9 becomes 63, not 64.
    const auto truncated = [&value] (Id id) { return static_cast<std::int32_t> (value (id)); };

    drovanev2::Settings s;
    s.channel = truncated (Id::channel);
    s.root = currentRoot.load();

    const auto& map = rootMaps[(size_t) s.root];
    s.selected = map.selected.load();
    // Drones are masked by the selection, so a lock bit left on an unselected pitch never reaches
    // the engine.
    s.locked = map.locked.load() & s.selected;

    s.sync = value (Id::sync) > 0.5f;
    s.chordMovement = value (Id::chordMovement) > 0.5f;
    // A stored 50 becomes 0.5.
    s.jumpBias = (double) value (Id::jumpBias) * 0.01;
    s.fadeIn = value (Id::fadeIn);
    ordered (truncated (Id::velocityMin), truncated (Id::velocityMax), s.velocityMin, s.velocityMax);
    ordered ((double) value (Id::spaceMin), (double) value (Id::spaceMax), s.spaceMin, s.spaceMax);
    s.seed = 0;
    ordered ((double) value (Id::movementMin), (double) value (Id::movementMax), s.movementMin, s.movementMax);
    ordered (truncated (Id::densityMin), truncated (Id::densityMax), s.densityMin, s.densityMax);

    // A controller belongs to the lowest-numbered enabled modulator that names it.
    std::bitset<120> claimed;

    for (size_t n = 0; n < s.modulators.size(); ++n)
    {
        const auto& raw = modulatorValues[n];
        const auto field = [&raw] (Field f) { return raw[(size_t) f]->load(); };
        // Wait and glide are scaled the same way, so a stored 35 becomes 0.35.
        const auto fraction = [&field] (Field f) { return field (f) * 0.01f; };
        auto& m = s.modulators[n];

        m.cc = static_cast<std::int32_t> (field (Field::cc));
        // Only controller numbers 0 to 119 can be claimed; any other number leaves the modulator
        // disabled.
        const auto inRange = m.cc >= 0 && m.cc < (int) claimed.size();
        // A disabled modulator claims nothing, so with modulators 0 and 2 both on cc 7 and
        // modulator 0 switched off, modulator 2 is enabled.
        m.enabled = field (Field::enabled) > 0.5f && inRange && ! claimed[(size_t) m.cc];
        if (m.enabled)
            claimed.set ((size_t) m.cc);

        ordered (static_cast<std::int32_t> (field (Field::valueMin)), static_cast<std::int32_t> (field (Field::valueMax)),
                 m.valueMin, m.valueMax);
        ordered (fraction (Field::waitMin), fraction (Field::waitMax), m.waitMin, m.waitMax);
        ordered (fraction (Field::glideMin), fraction (Field::glideMax), m.glideMin, m.glideMax);
    }

    return s;
}
