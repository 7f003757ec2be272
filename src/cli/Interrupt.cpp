#include "cli/Interrupt.h"

#include <csignal>

namespace qm {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int signal)
{
    if (g_interrupted) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_interrupted = 1;
}

} // namespace

void InstallInterruptHandler()
{
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocked password read returns so the terminal's echo can be restored.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed pipe shows up as a failed write with a message instead of a silent death.
    std::signal(SIGPIPE, SIG_IGN);
}

bool InterruptRequested()
{
    return g_interrupted != 0;
}

} // namespace qm
