#pragma once

#include "generative/engine/GenerativeEngine.h"

namespace drovanev2
{
/** The engine's inner state, for tests that check it or set up a case directly. */
struct GenerativeEngineProbe
{
    explicit GenerativeEngineProbe (GenerativeEngine& e) : engine (e) {}

    GenerativeEngine& engine;
    Settings& current = engine.current;
    std::int32_t& lastNote = engine.lastNote;
    const std::array<Voice, GenerativeEngine::numVoices>& voices = engine.voices;
    const std::int64_t& now = engine.now;
    const std::int64_t& fadeLength = engine.fadeLength;
    const std::int32_t& fadeLastSent = engine.fadeLastSent;
    const std::int32_t& expressionValue = engine.expressionValue;

    int chooseCandidate (const GenerativeEngine::CandidateList& candidates, int count)
    {
        return engine.chooseCandidate (candidates, count);
    }
};
} // namespace drovanev2
