/*
 * The centre rounds up, e.g. 3..6 gives 5; glideValue returns the target at once.
 */
#include "Modulators.h"

namespace drovanev2
{
int centreValue (const ModulatorSettings& m) noexcept { return (m.valueMin + m.valueMax + 1) / 2; }
double glideValue (const ModulatorState& s, std::int64_t) noexcept { return s.to; }
} // namespace drovanev2
