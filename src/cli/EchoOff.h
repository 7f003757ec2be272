#pragma once
// Turns a terminal's echo off for a password prompt, and makes sure no signal leaves it off:
// SIGINT, SIGQUIT, SIGHUP, SIGTERM and SIGTSTP arriving meanwhile find the terminal restored
// before their usual effect follows (the handler installed before, or the default action).
// A stop by SIGTSTP turns echo off again when the program is continued at the prompt.

#include <termios.h>

namespace qm {

class EchoOff {
public:
    // fd: the terminal. Without a terminal nothing changes.
    explicit EchoOff(int fd);
    ~EchoOff();
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    bool m_active = false;
};

} // namespace qm
