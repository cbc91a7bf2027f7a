/*
 * Forks a child that does the work with a killing hook installed, while the parent polls for its
 * end and judges how it died.
 */
#include "tests/support/write_interrupt.h"

#include <csignal>
#include <cstdio>
#include <ctime>

#include <sys/wait.h>
#include <unistd.h>

namespace {

GBAtomicStep s_kill_at;

bool kill_here(GBAtomicStep step)
{
    if (step == s_kill_at)
        raise(SIGKILL);
    return true;
}

} // namespace

bool killed_during_write(GBAtomicStep step, const std::function<void()>& work)
{
    // Empties the stdio buffers first, or the child would inherit a copy of pending output.
    fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        s_kill_at = step;
        gb_atomic_write_hook = kill_here;
        work();
        _exit(0);
    }
    int status = 0;
    const time_t deadline = time(nullptr) + 20;
    for (;;) {
        const pid_t r = waitpid(child, &status, WNOHANG);
        if (r == child)
            break;
        if (r < 0 || time(nullptr) > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            // Returns here so that the parent's own SIGKILL after a timeout is not taken for the
            // hook's.
            return false;
        }
        usleep(2000);
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
