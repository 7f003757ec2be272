/*
 * Keeps password bytes in a fixed array and wipes the whole array before each assignment.
 */
#include "ui/SecretBuffer.h"

#include "platform/SecureWipe.h"

#include <algorithm>

namespace qm {

void SecretBuffer::assign(std::string_view bytes)
{
    wipe();
    // Longer input is cut: 300 bytes keep the first 255.
    m_length = std::min(bytes.size(), kCapacity);
    std::copy_n(bytes.data(), m_length, m_bytes.data());
}

void SecretBuffer::wipe()
{
    WipeBytes(m_bytes.data(), m_bytes.size());
    m_length = 0;
}

} // namespace qm
