/*
 * Searches the process's own writable mappings for a byte string that is given masked.
 * FindInWritableMemory maps one anonymous Scratch block and reads /proc/self/maps into it.
 * ParseWritableRanges then keeps the lines of read-write ranges, and Scan reads each range through
 * /proc/self/mem in windows, comparing every byte XOR mask with the needle. Hits and the range
 * lines they point into stay inside the Scratch block. The result vector, with its strings, is
 * built only after the search ends, just before the block is unmapped.
 */
#include "ui/MemoryScan.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace qmtest {

namespace {

// The scan allocates nothing from the heap until it is over: an allocation could reuse, and so
// overwrite, a freed block that still holds the secret, and hide it from the search.
constexpr std::size_t kWindow = 1 << 20;
// A maps text of kMapsSize - 1 bytes or more makes ReadAll report failure, so no scan runs at all.
constexpr std::size_t kMapsSize = 1 << 20;
// Writable ranges past this count are dropped without notice, so memory beyond them is never
// searched.
constexpr std::size_t kMaxRanges = 16384;
// Matches past this count are not recorded; the search still runs to the end.
constexpr std::size_t kMaxHits = 64;

struct Range {
    std::uintptr_t begin;
    std::uintptr_t end;
    // Points into Scratch::maps, so it is valid only until munmap; the result strings are copied
    // from it before that.
    const char* line; // into the copy of /proc/self/maps
    std::size_t lineLength;
};

struct Scratch {
    char maps[kMapsSize];
    Range ranges[kMaxRanges];
    // Set to zero by ParseWritableRanges, which starts every parse from an empty list.
    std::size_t rangeCount;
    MemoryHit::Raw hits[kMaxHits];
    std::size_t hitCount;
    // One read of target memory lands here; it sits inside the skipped Scratch range, so its copy
    // of the needle is never reported.
    unsigned char window[kWindow];
};

// Reads until EOF or until size - 1 bytes, keeping one byte for the terminator, and returns false
// when the open fails or the buffer filled. With size 1 MiB, a maps text of exactly 1 MiB - 1
// bytes also returns false, because it might have been cut.
bool ReadAll(const char* path, char* buffer, std::size_t size, std::size_t& filled)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    filled = 0;
    for (ssize_t n; filled < size - 1 && (n = ::read(fd, buffer + filled, size - 1 - filled)) > 0;)
        filled += static_cast<std::size_t>(n);
    buffer[filled] = '\0';
    ::close(fd);
    return filled < size - 1;
}

// Writable mappings, from lines such as "7f..-7f.. rw-p 00000000 00:00 0   [heap]".
void ParseWritableRanges(Scratch& s, std::size_t length)
{
    s.rangeCount = 0;
    for (char* line = s.maps; line < s.maps + length && s.rangeCount < kMaxRanges;) {
        char* end = static_cast<char*>(std::memchr(line, '\n', static_cast<std::size_t>(s.maps + length - line)));
        if (!end)
            end = s.maps + length;
        char* cursor = nullptr;
        // strtoull reads the hex start, cursor + 1 skips the '-', the second call reads the hex
        // end, and cursor + 1 then skips the space before the permission letters.
        const std::uintptr_t begin = std::strtoull(line, &cursor, 16);
        const std::uintptr_t stop = std::strtoull(cursor + 1, &cursor, 16);
        const char* permissions = cursor + 1;
        const std::size_t lineLength = static_cast<std::size_t>(end - line);
        // [vvar] and [vsyscall] lines are skipped even when marked rw.
        const bool special = ::memmem(line, lineLength, "[vvar]", 6) || ::memmem(line, lineLength, "[vsyscall]", 10);
        if (permissions[0] == 'r' && permissions[1] == 'w' && !special)
            s.ranges[s.rangeCount++] = {begin, stop, line, lineLength};
        line = end + 1;
    }
}

void Scan(Scratch& s, int memory, const std::vector<std::uint8_t>& needle, std::uint8_t mask)
{
    const auto scratchBegin = reinterpret_cast<std::uintptr_t>(&s);
    const std::size_t n = needle.size();
    for (std::size_t r = 0; r < s.rangeCount; ++r) {
        const Range& range = s.ranges[r];
        // Only a range that starts exactly at the Scratch block is skipped; that block holds the
        // maps text and the read window.
        if (range.begin == scratchBegin)
            continue; // the scan's own copies
        // Windows overlap by the needle's length, so a copy across their border is found too.
        for (std::uintptr_t at = range.begin; at < range.end; at += kWindow - n) {
            const std::size_t want = std::min<std::uintptr_t>(kWindow, range.end - at);
            // For /proc/self/mem the file offset is the virtual address, so pread at `at` reads
            // the memory that sits there.
            const ssize_t got = ::pread(memory, s.window, want, static_cast<off_t>(at));
            if (got <= 0)
                break;
            for (std::size_t i = 0; i + n <= static_cast<std::size_t>(got); ++i) {
                std::size_t k = 0;
                // Each memory byte is XORed with mask before it is compared, so the unmasked
                // needle never has to exist in this process.
                while (k < n && static_cast<std::uint8_t>(s.window[i + k] ^ mask) == needle[k])
                    ++k;
                if (k == n && s.hitCount < kMaxHits)
                    s.hits[s.hitCount++] = {at + i, r};
            }
            // A short read, or a window cut by the range end, means the range is done.
            if (static_cast<std::size_t>(got) < want || want < kWindow)
                break;
        }
    }
}

} // namespace

std::vector<MemoryHit> FindInWritableMemory(const std::vector<std::uint8_t>& maskedNeedle, std::uint8_t mask)
{
    void* mapped = ::mmap(nullptr, sizeof(Scratch), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return {{0, "cannot map the scan's memory"}};
    auto& s = *static_cast<Scratch*>(mapped);
    std::size_t mapsLength = 0;
    const bool mapsRead = ReadAll("/proc/self/maps", s.maps, kMapsSize, mapsLength);
    const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    s.hitCount = 0;
    // With an empty needle nothing is scanned and the result holds no hits.
    if (mapsRead && memory >= 0 && !maskedNeedle.empty()) {
        ParseWritableRanges(s, mapsLength);
        Scan(s, memory, maskedNeedle, mask);
    }
    if (memory >= 0)
        ::close(memory);

    std::vector<MemoryHit> hits;
    // The ranges are read only when the scan ran; after a failed read hitCount stays 0, so the
    // loop below adds nothing.
    if (!mapsRead || memory < 0)
        hits.push_back({0, "cannot read /proc/self/maps or /proc/self/mem"});
    for (std::size_t h = 0; h < s.hitCount; ++h) {
        const Range& range = s.ranges[s.hits[h].range];
        // Strings are allocated only now that the search is over, so a reused freed block can no
        // longer hide a copy.
        hits.push_back({s.hits[h].address, std::string(range.line, range.lineLength)});
    }
    ::munmap(mapped, sizeof(Scratch));
    return hits;
}

} // namespace qmtest
