#pragma once

#include <juce_core/juce_core.h>

#include <linux/hw_breakpoint.h>
#include <linux/perf_event.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <thread>

// A seam for tests of lock-free hand-overs: stops another thread of this process right
// after its first access to a word of memory and holds it there until released, so the
// test can act at exactly that point of the other thread's code. A hardware watchpoint
// (a Linux perf event with sigtrap) makes the thread take a trap synchronously after the
// access; the trap handler waits. Linux only; one at a time.
namespace testsupport
{
/** The kernel id of this process's thread with the given name, or 0. */
inline pid_t threadNamed (const juce::String& name)
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            return (pid_t) task.getFileName().getIntValue();

    return 0;
}

class PauseAtFirstAccess
{
public:
    PauseAtFirstAccess (const void* word, pid_t thread)
        : PauseAtFirstAccess (word, trapsAreDelivered() ? thread : 0, ENOTSUP)
    {
    }

    ~PauseAtFirstAccess()
    {
        release();

        if (event >= 0)
            close (event);

        sigaction (SIGTRAP, &previous, nullptr);
        current = nullptr;
        sem_destroy (&paused);
        sem_destroy (&resumed);
    }

    /** False where watchpoints cannot be had; then error() says why. */
    bool armed() const noexcept { return event >= 0; }
    int error() const noexcept { return openError; }

    /** Waits until the thread stands still after its first access; false after timeoutMs. */
    bool waitUntilPaused (int timeoutMs)
    {
        timespec deadline {};
        clock_gettime (CLOCK_REALTIME, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += (timeoutMs % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L)
        {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }

        while (sem_timedwait (&paused, &deadline) != 0)
            if (errno != EINTR)
                return false;

        return true;
    }

    /** Lets the thread go on; later accesses pass. */
    void release()
    {
        if (! released.exchange (true))
            sem_post (&resumed);
    }

private:
    // Watches the word for the thread; a thread of 0 watches nothing and says why.
    PauseAtFirstAccess (const void* word, pid_t thread, int errorWithoutThread)
    {
        sem_init (&paused, 0, 0);
        sem_init (&resumed, 0, 0);
        current = this;

        struct sigaction action {};
        action.sa_sigaction = onTrap;
        action.sa_flags = SA_SIGINFO;
        sigemptyset (&action.sa_mask);
        sigaction (SIGTRAP, &action, &previous);

        perf_event_attr watch {};
        watch.type = PERF_TYPE_BREAKPOINT;
        watch.size = sizeof (watch);
        watch.bp_type = HW_BREAKPOINT_RW;
        watch.bp_addr = (__u64) (uintptr_t) word;
        watch.bp_len = HW_BREAKPOINT_LEN_4;
        watch.sample_period = 1;
        watch.exclude_kernel = 1;
        watch.exclude_hv = 1;
        watch.sigtrap = 1;
        watch.remove_on_exec = 1;   // which sigtrap requires
        event = thread > 0 ? (int) syscall (SYS_perf_event_open, &watch, thread, -1, -1, PERF_FLAG_FD_CLOEXEC) : -1;
        openError = event >= 0 ? 0 : thread > 0 ? errno : errorWithoutThread;
    }

    // Some virtual machines open the event but never deliver its trap: a thread of our
    // own reads a watched word once, and the answer is whether it stopped.
    static bool trapsAreDelivered()
    {
        static const bool delivered = []
        {
            std::atomic<pid_t> tid { 0 };
            std::atomic<bool> go { false };
            std::atomic<int> word { 0 };
            std::thread reader ([&]
            {
                tid = (pid_t) syscall (SYS_gettid);
                while (! go.load())
                    std::this_thread::yield();
                (void) word.load();
            });

            while (tid.load() == 0)
                std::this_thread::yield();

            auto stopped = false;
            {
                PauseAtFirstAccess probe (&word, tid.load(), 0);
                go = true;
                stopped = probe.armed() && probe.waitUntilPaused (5000);
            }

            reader.join();
            return stopped;
        }();

        return delivered;
    }

    static constexpr int trapPerf = 6;   // TRAP_PERF, which the C library's headers may lack

    static void onTrap (int, siginfo_t* info, void*)
    {
        auto* self = current.load();

        if (info->si_code != trapPerf || self == nullptr || self->accesses.fetch_add (1) != 0)
            return;

        sem_post (&self->paused);
        while (sem_wait (&self->resumed) != 0)
        {
        }
    }

    static inline std::atomic<PauseAtFirstAccess*> current { nullptr };

    sem_t paused {}, resumed {};
    struct sigaction previous {};
    std::atomic<int> accesses { 0 };
    std::atomic<bool> released { false };
    int event = -1;
    int openError = 0;
};
} // namespace testsupport
