#pragma once
// Runs quillmark-cli as a job on a pseudo terminal of its own, the way a shell with job control
// runs it: in its own process group in the foreground, under a parent in the same session (so
// that Ctrl-Z stops it), with the core size limit as high as allowed (so that a core dump, if
// the program allowed one, would really be written).

#include <string>
#include <sys/types.h>
#include <vector>

namespace qmtest {

class JobOnTerminal {
public:
    JobOnTerminal(const std::string& folder, std::vector<std::string> args);
    ~JobOnTerminal();
    JobOnTerminal(const JobOnTerminal&) = delete;
    JobOnTerminal& operator=(const JobOnTerminal&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // Waits up to 10 seconds until the terminal has shown text after everything seen before.
    bool waitFor(const std::string& text);
    void type(const std::string& keys);
    bool echoOn() const;
    // Waits up to 10 seconds until the program is stopped (true) or running (false).
    bool waitUntilStopped(bool stopped) const;
    // Waits for the end; the wait status as waitpid gives it, or -1.
    int finish();
    const std::string& shown() const { return m_shown; }

private:
    void readAvailable(int timeoutMs);

    int m_master = -1;
    int m_slave = -1;
    int m_report = -1; // the session leader reports the job's pid, then its wait status
    pid_t m_leader = -1;
    pid_t m_pid = -1;
    std::string m_shown;
    std::size_t m_seen = 0;
};

} // namespace qmtest
