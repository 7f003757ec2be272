/*
 * Hashes the bytes in one OpenSSL call; if it fails or returns an unexpected length, the digest is
 * zeroed and false is returned.
 */
#include "engine/Md5.h"

#include <openssl/evp.h>

namespace qm {

bool ComputeMd5(std::string_view bytes, Md5Digest& digest)
{
    unsigned int length = 0;
    const bool ok = EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) == 1 &&
                    length == digest.size();
    if (!ok)
        digest.fill(0);
    return ok;
}

} // namespace qm
