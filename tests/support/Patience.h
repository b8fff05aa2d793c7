#pragma once

namespace testsupport
{
/** How long a test waits for something that must come before it calls the code stuck.
    Far beyond any wait on a quiet machine: on a machine loaded several times over, a disk
    reader or loader thread can be kept off the processor for seconds, and a test that
    waited less would fail for the machine, not the code. */
constexpr int stuckAfterMs = 60000;
} // namespace testsupport
