/*
 * Overwrites memory with explicit_bzero, skipping a null pointer or zero size.
 */
#include "platform/SecureWipe.h"

#include <cstring>

namespace qm {

void WipeBytes(void* data, std::size_t size)
{
    if (data && size)
        ::explicit_bzero(data, size);
}

} // namespace qm
