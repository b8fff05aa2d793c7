#pragma once

#include "tests/support/Patience.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace testsupport
{
/** Runs the message loop in short slices until the condition holds, so that timers and
    posted messages arrive however loaded the machine is. Returns whether it came true;
    gives up after a bound far beyond any wait, so that a fault fails instead of hanging. */
inline bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs = stuckAfterMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}
} // namespace testsupport
