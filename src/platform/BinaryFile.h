#pragma once
// A buffered binary file stream with 64-bit positions: the one file interface of every layer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qm {

class BinaryFile {
public:
    enum class Mode {
        Read,            // existing file, reading only
        ReadRegular,     // existing regular file, reading only; anything else fails without blocking
        Update,          // existing file, reading and writing in place, never truncated
        Create,          // create or truncate, writing only
        CreatePrivate,   // create or truncate, writing only, owner-only permissions for a new file
        CreateExclusive, // create a new file with owner-only permissions; fails when it exists
    };

    BinaryFile() = default;
    BinaryFile(const std::string& path, Mode mode) { open(path, mode); }
    ~BinaryFile() { close(); }
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    BinaryFile(BinaryFile&& other) noexcept : m_file(other.m_file) { other.m_file = nullptr; }
    BinaryFile& operator=(BinaryFile&& other) noexcept;

    bool open(const std::string& path, Mode mode);
    // Returns false when flushing buffered data failed.
    bool close();
    bool isOpen() const { return m_file != nullptr; }

    // Reads up to size bytes; fewer only at the end of the file or on an error.
    std::size_t read(void* data, std::size_t size);
    // Writes size bytes; returns how many were stored (fewer means failure).
    std::size_t write(const void* data, std::size_t size);
    bool seek(std::int64_t offset);
    bool seekToEnd();
    std::int64_t tell() const;
    // The file's length, leaving the position where it was; -1 when it cannot be measured.
    std::int64_t size();
    bool flush();
    // Flushes and forces the data to the disk.
    bool sync();
    // Flushes and stores the data written so far (not the file's times): called beside the work
    // that writes, a chunk at a time, it leaves the closing sync almost nothing to wait for,
    // where handing the data to the disk without waiting still left the journal's commit of the
    // whole file to it.
    bool storeData();
    bool hasError() const;

private:
    std::FILE* m_file = nullptr;
};

} // namespace qm
