#include "platform/SystemRandom.h"

#include <atomic>
#include <cerrno>
#include <sys/random.h>

namespace qm {

namespace {
std::atomic<SystemRandomSource> g_replacement{nullptr};
} // namespace

void ReplaceSystemRandom(SystemRandomSource source)
{
    g_replacement.store(source);
}

bool FillSystemRandom(std::uint8_t* data, std::size_t size)
{
    if (const SystemRandomSource replacement = g_replacement.load(std::memory_order_acquire))
        return replacement(data, size);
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
