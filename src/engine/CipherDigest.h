#pragma once
// A short digest of cipher data (the bytes the pad encrypted), by which one's own message read
// back is told from another message on the same pad: cipher text is public, so the digest tells
// nothing more; only equal data give equal digests.

#include <cstddef>
#include <cstdint>

namespace qm {

std::uint64_t CipherDigest(const std::uint8_t* data, std::size_t length);

// CipherDigest of data that comes in pieces (a message streamed through a spool or a file).
class CipherDigester {
public:
    CipherDigester();
    ~CipherDigester();
    CipherDigester(const CipherDigester&) = delete;
    CipherDigester& operator=(const CipherDigester&) = delete;
    void add(const std::uint8_t* data, std::size_t length);
    std::uint64_t value();

private:
    void* m_context; // the library's digest context
};

// Feeds a digester the bytes at [from, from + count) of a stream that arrives in pieces: the
// cipher data of a file, without the header before it and the tag after it.
class SliceDigester {
public:
    SliceDigester(CipherDigester& digester, std::int64_t from, std::int64_t count)
        : m_digester(digester), m_from(from), m_end(from + count)
    {
    }
    void feed(const std::uint8_t* data, std::size_t n);

private:
    CipherDigester& m_digester;
    std::int64_t m_from;
    std::int64_t m_end;
    std::int64_t m_position = 0;
};

} // namespace qm
