#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace qm {

namespace {

constexpr std::chrono::milliseconds kRetryInterval{10};

} // namespace

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait)
{
    // The lock file is never removed: removing it would let a later process lock a new file
    // while an earlier one still holds the old one.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_outcome = Outcome::Held;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        if (std::chrono::steady_clock::now() >= deadline) {
            m_outcome = Outcome::Busy;
            return;
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
}

FileLock::~FileLock()
{
    // Closing the descriptor releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace qm
