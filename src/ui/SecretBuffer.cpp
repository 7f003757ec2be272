#include "ui/SecretBuffer.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace qm {

void WipeMemory(void* data, std::size_t size)
{
    if (data && size)
        OPENSSL_cleanse(data, size);
}

void SecretBuffer::assign(std::string_view bytes)
{
    wipe();
    m_length = std::min(bytes.size(), kCapacity);
    std::copy_n(bytes.data(), m_length, m_bytes.data());
}

void SecretBuffer::wipe()
{
    WipeMemory(m_bytes.data(), m_bytes.size());
    m_length = 0;
}

} // namespace qm
