#include "ui/MemoryScan.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/mman.h>
#include <unistd.h>

namespace qmtest {

namespace {

struct Range {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    std::string line;
};

std::vector<Range> WritableRanges()
{
    std::vector<Range> ranges;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string span, permissions;
        fields >> span >> permissions;
        if (permissions.size() < 2 || permissions[0] != 'r' || permissions[1] != 'w')
            continue;
        if (line.find("[vvar]") != std::string::npos || line.find("[vsyscall]") != std::string::npos)
            continue;
        const std::size_t dash = span.find('-');
        ranges.push_back({std::stoull(span.substr(0, dash), nullptr, 16),
                          std::stoull(span.substr(dash + 1), nullptr, 16), line});
    }
    return ranges;
}

} // namespace

std::vector<MemoryHit> FindInWritableMemory(const std::vector<std::uint8_t>& maskedNeedle, std::uint8_t mask)
{
    std::vector<MemoryHit> hits;
    if (maskedNeedle.empty())
        return hits;
    // The window is a mapping of its own, left out of the scan: it holds copies of what it read.
    constexpr std::size_t kWindow = 1 << 20;
    void* window = ::mmap(nullptr, kWindow, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (window == MAP_FAILED || memory < 0)
        return {{0, "cannot read /proc/self/mem"}};
    const auto* bytes = static_cast<const std::uint8_t*>(window);
    const auto windowStart = reinterpret_cast<std::uintptr_t>(window);
    const std::size_t n = maskedNeedle.size();

    for (const Range& range : WritableRanges()) {
        if (range.begin == windowStart)
            continue;
        // Windows overlap by the needle's length, so a copy across their border is found too.
        for (std::uintptr_t at = range.begin; at < range.end; at += kWindow - n) {
            const std::size_t want = std::min<std::uintptr_t>(kWindow, range.end - at);
            const ssize_t got = ::pread(memory, window, want, static_cast<off_t>(at));
            if (got <= 0)
                break;
            for (std::size_t i = 0; i + n <= static_cast<std::size_t>(got); ++i) {
                std::size_t k = 0;
                while (k < n && static_cast<std::uint8_t>(bytes[i + k] ^ mask) == maskedNeedle[k])
                    ++k;
                if (k == n)
                    hits.push_back({at + i, range.line});
            }
            if (static_cast<std::size_t>(got) < want || want < kWindow)
                break;
        }
    }
    ::close(memory);
    ::munmap(window, kWindow);
    return hits;
}

} // namespace qmtest
