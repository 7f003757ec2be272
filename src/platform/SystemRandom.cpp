#include "platform/SystemRandom.h"

#include <atomic>
#include <cerrno>
#include <sys/random.h>

namespace qm {

namespace {
std::atomic<bool> g_simulatedFailure{false};
} // namespace

void SimulateSystemRandomFailure(bool on)
{
    g_simulatedFailure.store(on);
}

bool FillSystemRandom(std::uint8_t* data, std::size_t size)
{
    if (g_simulatedFailure.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return false;
    }
    std::size_t done = 0;
    while (done < size) {
        // Large requests may come back short or be interrupted by a signal; both just continue.
        const ssize_t got = ::getrandom(data + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace qm
