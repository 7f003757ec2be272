/*
 * Wipes the whole reserved buffer, not just its used bytes, then empties it.
 */
#include "cli/SecretText.h"

#include <openssl/crypto.h>

namespace qm {

void SecretText::wipe()
{
    if (m_bytes.capacity())
        OPENSSL_cleanse(m_bytes.data(), m_bytes.capacity());
    m_bytes.clear();
}

} // namespace qm
