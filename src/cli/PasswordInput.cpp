#include "cli/PasswordInput.h"

#include "cli/CliContext.h"
#include "cli/Interrupt.h"
#include "platform/Win1252.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace qm {

namespace {

// Closes a descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Turns the terminal's echo off while it lives; the line end typed is still echoed.
class EchoOff {
public:
    explicit EchoOff(int fd) : m_fd(fd)
    {
        if (::tcgetattr(fd, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        m_active = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (m_active)
            ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int m_fd;
    termios m_saved{};
    bool m_active = false;
};

bool ReadTerminalLine(int fd, const char* prompt, SecretText& line)
{
    line.wipe();
    // Echo goes off before the prompt shows, so nothing typed after the prompt is echoed or
    // flushed away by the switch.
    EchoOff echoOff(fd);
    if (::write(fd, prompt, std::strlen(prompt)) < 0) {
        PrintError("cannot write to the terminal");
        return false;
    }
    std::string& bytes = line.bytes();
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR && !InterruptRequested())
            continue;
        if (n < 0) {
            PrintError(InterruptRequested() ? "interrupted" : "cannot read the password from the terminal");
            return false;
        }
        if (n == 0 || c == '\n')
            break;
        if (bytes.size() == SecretText::kCapacity) {
            PrintError("the password is too long");
            return false;
        }
        bytes.push_back(c);
        c = 0;
    }
    return true;
}

bool ReadFromTerminal(PasswordEntry entry, SecretText& raw)
{
    const FileDescriptor tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (tty.get() < 0) {
        PrintError("no terminal to read the password from; give it with --password-file FILE");
        return false;
    }
    if (!ReadTerminalLine(tty.get(), "Password: ", raw))
        return false;
    if (entry == PasswordEntry::Once)
        return true;
    SecretText repetition;
    if (!ReadTerminalLine(tty.get(), "Repeat password: ", repetition))
        return false;
    // Exact comparison: entries that differ only in letter case are different passwords.
    if (raw.view() != repetition.view()) {
        PrintError("the two passwords differ");
        return false;
    }
    return true;
}

// The file's first line without its line end (LF or CR LF).
bool ReadFromFile(const std::string& path, SecretText& raw)
{
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        PrintError("cannot open the password file '" + path + "': " + std::strerror(errno));
        return false;
    }
    std::string& bytes = raw.bytes();
    bytes.resize(SecretText::kCapacity);
    std::size_t filled = 0;
    std::size_t lineEnd = std::string::npos;
    while (filled < bytes.size() && lineEnd == std::string::npos) {
        const ssize_t n = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR && !InterruptRequested())
            continue;
        if (n < 0) {
            raw.wipe();
            PrintError("cannot read the password file '" + path + "'");
            return false;
        }
        if (n == 0)
            break;
        const auto start = filled;
        filled += static_cast<std::size_t>(n);
        if (const void* found = std::memchr(bytes.data() + start, '\n', filled - start))
            lineEnd = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
    }
    if (filled == 0) {
        raw.wipe();
        PrintError("the password file '" + path + "' is empty");
        return false;
    }
    if (lineEnd == std::string::npos && filled == bytes.size()) {
        raw.wipe();
        PrintError("the first line of the password file '" + path + "' is too long");
        return false;
    }
    std::size_t length = lineEnd == std::string::npos ? filled : lineEnd;
    if (length > 0 && bytes[length - 1] == '\r')
        --length;
    // Wipe what follows the line before dropping it.
    std::memset(bytes.data() + length, 0, bytes.size() - length);
    bytes.resize(length);
    return true;
}

} // namespace

bool ReadPassword(const std::optional<std::string>& passwordFile, PasswordEntry entry, SecretText& password)
{
    password.wipe();
    SecretText raw;
    if (!(passwordFile ? ReadFromFile(*passwordFile, raw) : ReadFromTerminal(entry, raw)))
        return false;
    std::size_t bad = 0;
    if (!Utf8ToWin1252(raw.view(), password.bytes(), &bad)) {
        password.wipe();
        PrintError("the password is not valid UTF-8 or holds a character that Windows-1252 cannot represent"
                   " (at byte " + std::to_string(bad + 1) + ")");
        return false;
    }
    if (password.size() > kMaxPasswordLength) {
        password.wipe();
        PrintError("the password is longer than " + std::to_string(kMaxPasswordLength) +
                   " characters, the most the desktop program accepts");
        return false;
    }
    return true;
}

} // namespace qm
