#include "cli/PasswordInput.h"

#include "cli/CliContext.h"
#include "cli/EchoOff.h"
#include "cli/Interrupt.h"
#include "platform/Win1252.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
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

// True when a read would not block; false after 100 ms or a signal, so the caller can look
// at an interruption request again.
bool TerminalReadable(int fd)
{
    pollfd watch{fd, POLLIN, 0};
    return ::poll(&watch, 1, 100) > 0;
}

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
        // Looked at before every wait, so that an interruption arriving just before a read
        // cannot leave it blocked.
        if (InterruptRequested()) {
            PrintError("interrupted");
            return false;
        }
        if (!TerminalReadable(fd))
            continue;
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            PrintError("cannot read the password from the terminal");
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

// A pipe or a process substitution is the caller's own; a stored file that others can read has
// shared the password already.
void WarnIfOthersCanRead(int fd, const std::string& path)
{
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & (S_IRGRP | S_IROTH)))
        PrintError("warning: the password file '" + path + "' can be read by other users (chmod go-r)");
}

// The file's first line without its line end (LF or CR LF).
bool ReadFromFile(const std::string& path, SecretText& raw)
{
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        PrintError("cannot open the password file '" + path + "': " + std::strerror(errno));
        return false;
    }
    WarnIfOthersCanRead(file.get(), path);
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
        PrintError(
            "the password is not valid UTF-8 or holds a character that Windows-1252 cannot represent"
            " (at byte " +
            std::to_string(bad + 1) + ")");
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
