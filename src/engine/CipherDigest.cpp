/*
 * Computes a 64-bit digest from MD5 through one OpenSSL digest context, either in one call or from
 * pieces added in order. A CipherDigester is used by constructing it, calling add any number of
 * times, then calling value, which finishes the digest. SliceDigester sits in front of a digester
 * and passes on only the bytes whose stream positions fall inside its range.
 */
#include "engine/CipherDigest.h"

#include <openssl/evp.h>

#include <algorithm>

namespace qm {

std::uint64_t CipherDigest(const std::uint8_t* data, std::size_t length)
{
    CipherDigester digester;
    digester.add(data, length);
    return digester.value();
}

// The first 8 bytes of the data's MD5, big-endian.
CipherDigester::CipherDigester() : m_context(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_context), EVP_md5(), nullptr);
}

CipherDigester::~CipherDigester()
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_context));
}

void CipherDigester::add(const std::uint8_t* data, std::size_t length)
{
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_context), data, length);
}

std::uint64_t CipherDigester::value()
{
    std::uint8_t digest[EVP_MAX_MD_SIZE] = {};
    unsigned int length = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_context), digest, &length);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value = value << 8 | digest[i];
    return value;
}

void SliceDigester::feed(const std::uint8_t* data, std::size_t n)
{
    // Positions count from the stream's first byte: with from 4 and count 100, a first piece of 10
    // bytes adds its bytes 4 to 9 (6 bytes), and pieces wholly outside [4, 104) add nothing.
    const std::int64_t start = m_position;
    m_position += static_cast<std::int64_t>(n);
    const std::int64_t from = std::max(start, m_from);
    const std::int64_t to = std::min(m_position, m_end);
    if (to > from)
        m_digester.add(data + (from - start), static_cast<std::size_t>(to - from));
}

} // namespace qm
