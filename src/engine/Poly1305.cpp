/*
 * Wraps OpenSSL's Poly1305 MAC as a one-shot object: init keys a fresh context, update feeds bytes
 * to it, and final writes the tag and frees the context, so each tag needs its own init.
 */
#include "engine/Poly1305.h"

#include <openssl/evp.h>

namespace qm {

Poly1305::~Poly1305()
{
    // The provider clears its key state when the context is freed.
    EVP_MAC_CTX_free(m_context);
}

bool Poly1305::init(const std::uint8_t key[kPoly1305KeySize])
{
    // Drops any context left by an unfinished tag, so a repeated init starts over.
    EVP_MAC_CTX_free(m_context);
    m_context = nullptr;
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "POLY1305", nullptr);
    if (!mac)
        return false;
    m_context = EVP_MAC_CTX_new(mac);
    EVP_MAC_free(mac);
    return m_context && EVP_MAC_init(m_context, key, kPoly1305KeySize, nullptr) == 1;
}

bool Poly1305::update(const std::uint8_t* data, std::size_t count)
{
    // A zero count succeeds with no library call; with no context, every call fails.
    return m_context && (count == 0 || EVP_MAC_update(m_context, data, count) == 1);
}

bool Poly1305::final(std::uint8_t tag[kPoly1305TagSize])
{
    std::size_t length = 0;
    const bool ok =
        m_context && EVP_MAC_final(m_context, tag, &length, kPoly1305TagSize) == 1 && length == kPoly1305TagSize;
    EVP_MAC_CTX_free(m_context);
    m_context = nullptr;
    return ok;
}

} // namespace qm
