/*
 * Only keeps the latest settings: processWith copies them, chooseCandidate always answers 0, and
 * stopping, releasing and resetting do nothing.
 */
#include "GenerativeEngine.h"

namespace drovanev2
{
void GenerativeEngine::processWith (int, int, const Settings& next, bool, const MidiEmitter&, bool) { current = next; }
void GenerativeEngine::stopWith (int, const MidiEmitter&, bool, bool) {}
void GenerativeEngine::releaseSlotWith (int, int, const MidiEmitter&) {}
void GenerativeEngine::resetMovement() noexcept {}
int GenerativeEngine::chooseCandidate (const CandidateList&, int) noexcept { return 0; }
} // namespace drovanev2
