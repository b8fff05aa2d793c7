#pragma once

#include <juce_events/juce_events.h>

#include <optional>

namespace detail
{
struct MessageThreadHold
{
    std::optional<juce::MessageManagerLock> lock;
};
} // namespace detail

/** A processor for the plug-in formats, deleted with the framework's message thread held
    between two messages. JUCE 7's LV2 wrapper on Linux deletes the processor on the
    host's thread while its own message thread goes on running the processor's timers, so
    a timer could run on a half-deleted processor. Where the processor is deleted on the
    message thread, as the other wrappers do, the hold costs nothing.
    The hold is a base before the processor, so it is let go once all of the processor
    has gone. */
template <typename Processor>
class HeldMessageThreadDeletion final : private detail::MessageThreadHold, public Processor
{
public:
    ~HeldMessageThreadDeletion() override { lock.emplace(); }
};
