#include "cli/EchoOff.h"

#include <cerrno>
#include <csignal>
#include <iterator>
#include <unistd.h>

namespace qm {

namespace {

constexpr int kGuardedSignals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP};
constexpr std::size_t kGuardedCount = std::size(kGuardedSignals);

// One prompt at a time: the signal handler reaches the terminal only through these.
int g_fd = -1;
termios g_saved{};
termios g_quiet{};
volatile std::sig_atomic_t g_echoIsOff = 0;
struct sigaction g_previous[kGuardedCount] {};
bool g_installed[kGuardedCount]{};

std::size_t IndexOf(int signal)
{
    for (std::size_t i = 0; i < kGuardedCount; ++i)
        if (kGuardedSignals[i] == signal)
            return i;
    return 0;
}

sigset_t GuardedSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kGuardedSignals)
        sigaddset(&set, signal);
    return set;
}

void Unblock(int signal)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool Pending(int signal)
{
    sigset_t pending;
    return ::sigpending(&pending) == 0 && sigismember(&pending, signal) == 1;
}

void OnSignalAtPrompt(int signal, siginfo_t* info, void* context);

struct sigaction GuardAction()
{
    struct sigaction action {};
    action.sa_sigaction = OnSignalAtPrompt;
    action.sa_mask = GuardedSet();
    // No SA_RESTART: the interrupt handler relies on the blocked read returning.
    action.sa_flags = SA_SIGINFO;
    return action;
}

// Only async-signal-safe calls here: tcsetattr, sigaction, sigprocmask, sigpending, raise.
void OnSignalAtPrompt(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    if (g_echoIsOff)
        ::tcsetattr(g_fd, TCSANOW, &g_saved);
    const struct sigaction& previous = g_previous[IndexOf(signal)];
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    } else {
        // The default action: stop or end the program, with the terminal as it was found.
        ::sigaction(signal, &previous, nullptr);
        Unblock(signal);
        ::raise(signal);
        // Only a stop comes back here, once the program is continued: the prompt goes on.
        const struct sigaction guard = GuardAction();
        ::sigaction(signal, &guard, nullptr);
    }
    // The prompt goes on, unless the handler raised the signal again to end the program.
    if (g_echoIsOff && !Pending(signal))
        ::tcsetattr(g_fd, TCSANOW, &g_quiet);
    errno = savedErrno;
}

} // namespace

EchoOff::EchoOff(int fd)
{
    if (::tcgetattr(fd, &g_saved) != 0)
        return;
    g_fd = fd;
    g_quiet = g_saved;
    g_quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The line end typed is still echoed, so the next output starts on a new line.
    g_quiet.c_lflag |= ECHONL;

    const struct sigaction guard = GuardAction();
    for (std::size_t i = 0; i < kGuardedCount; ++i) {
        g_installed[i] = false;
        if (::sigaction(kGuardedSignals[i], nullptr, &g_previous[i]) != 0 || g_previous[i].sa_handler == SIG_IGN)
            continue; // an ignored signal stays ignored and cannot leave the terminal behind
        g_installed[i] = ::sigaction(kGuardedSignals[i], &guard, nullptr) == 0;
    }
    // Set before the switch: a signal in between restores a terminal that is still as it was.
    g_echoIsOff = 1;
    m_active = ::tcsetattr(fd, TCSAFLUSH, &g_quiet) == 0;
    if (!m_active)
        g_echoIsOff = 0;
}

EchoOff::~EchoOff()
{
    // The guarded signals wait until the terminal and their handlers are back, then take
    // their usual course.
    const sigset_t guarded = GuardedSet();
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &guarded, &before);
    if (m_active)
        ::tcsetattr(g_fd, TCSAFLUSH, &g_saved);
    g_echoIsOff = 0;
    for (std::size_t i = 0; i < kGuardedCount; ++i) {
        if (g_installed[i])
            ::sigaction(kGuardedSignals[i], &g_previous[i], nullptr);
        g_installed[i] = false;
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

} // namespace qm
