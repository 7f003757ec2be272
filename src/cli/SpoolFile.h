#pragma once
// A nameless temporary file, owner-only, that holds a stream until its length is known: the
// pad of a text is reserved or recorded for its length before its first byte is spent.

#include <cstddef>
#include <cstdint>

namespace qm {

class SpoolFile {
public:
    SpoolFile();
    // Overwrites what was written when it held plaintext (wipeOnClose), then closes.
    ~SpoolFile();
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    void wipeOnClose() { m_wipe = true; }
    bool append(const void* data, std::size_t size);
    std::int64_t size() const { return m_size; }
    // Reads size bytes from offset; false when fewer are there.
    bool readAt(std::int64_t offset, void* data, std::size_t size) const;

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
    bool m_wipe = false;
};

} // namespace qm
