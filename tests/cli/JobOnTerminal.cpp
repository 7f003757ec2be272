#include "cli/JobOnTerminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace qmtest {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);

bool ReadExactly(int fd, void* data, std::size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The job's side: its own process group in the foreground, then the program.
[[noreturn]] void RunJob(int slave, const std::string& folder, std::vector<char*>& argv)
{
    ::setpgid(0, 0);
    // As a shell with job control starts a foreground job: with the terminal's signals at their
    // defaults, whatever the test runner was started with (a background job ignores SIGINT and SIGQUIT).
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    std::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(slave, ::getpgrp());
    std::signal(SIGTTOU, SIG_DFL);
    rlimit core{};
    ::getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = core.rlim_max;
    ::setrlimit(RLIMIT_CORE, &core);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    if (::chdir(folder.c_str()) == 0)
        ::execv(argv[0], argv.data());
    ::_exit(127);
}

} // namespace

JobOnTerminal::JobOnTerminal(const std::string& folder, std::vector<std::string> args)
{
    args.insert(args.begin(), QUILLMARK_CLI);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int report[2];
    if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0 || ::pipe(report) != 0)
        return;
    m_leader = ::fork();
    if (m_leader == 0) {
        // The session leader, in the role of the shell: owns the terminal and waits for its job.
        ::close(report[0]);
        ::close(m_master);
        ::setsid();
        ::ioctl(m_slave, TIOCSCTTY, 0);
        const pid_t job = ::fork();
        if (job == 0)
            RunJob(m_slave, folder, argv);
        ::setpgid(job, job);
        int status = -1;
        if (::write(report[1], &job, sizeof job) != sizeof job)
            ::_exit(1);
        while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {}
        ::_exit(::write(report[1], &status, sizeof status) == sizeof status ? 0 : 1);
    }
    ::close(report[1]);
    m_report = report[0];
    if (m_leader < 0 || !ReadExactly(m_report, &m_pid, sizeof m_pid))
        m_pid = -1;
}

JobOnTerminal::~JobOnTerminal()
{
    if (m_pid > 0 && m_leader > 0) {
        ::kill(m_pid, SIGKILL);
        ::kill(m_pid, SIGCONT);
        finish();
    }
    for (int fd : {m_master, m_slave, m_report})
        if (fd >= 0)
            ::close(fd);
}

void JobOnTerminal::readAvailable(int timeoutMs)
{
    pollfd watch{m_master, POLLIN, 0};
    if (::poll(&watch, 1, timeoutMs) <= 0)
        return;
    char buffer[512];
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n > 0)
        m_shown.append(buffer, static_cast<std::size_t>(n));
}

bool JobOnTerminal::waitFor(const std::string& text)
{
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        const std::size_t at = m_shown.find(text, m_seen);
        if (at != std::string::npos) {
            m_seen = at + text.size();
            return true;
        }
        readAvailable(50);
    }
    return false;
}

void JobOnTerminal::type(const std::string& keys)
{
    if (::write(m_master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        m_shown += "\n[typing failed]\n";
}

bool JobOnTerminal::echoOn() const
{
    termios mode{};
    return ::tcgetattr(m_slave, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
}

bool JobOnTerminal::waitUntilStopped(bool stopped) const
{
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The state follows the command name in parentheses.
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && (line[close + 2] == 'T') == stopped)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int JobOnTerminal::finish()
{
    if (m_leader <= 0)
        return -1;
    int status = -1;
    // Whatever the program still writes must be read, or it could block on a full terminal.
    const auto deadline = Clock::now() + kPatience;
    pollfd watch{m_report, POLLIN, 0};
    while (Clock::now() < deadline && ::poll(&watch, 1, 0) == 0)
        readAvailable(20);
    if (::poll(&watch, 1, 0) == 0)
        ::kill(m_pid, SIGKILL); // a hanging program fails the test instead of hanging it
    if (!ReadExactly(m_report, &status, sizeof status))
        status = -1;
    while (::waitpid(m_leader, nullptr, 0) < 0 && errno == EINTR) {}
    readAvailable(0);
    m_leader = -1;
    return status;
}

} // namespace qmtest
