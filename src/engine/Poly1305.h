#pragma once
// Poly1305 one-time authenticator (OpenSSL's EVP_MAC "POLY1305"), fed piece by piece.

#include <cstddef>
#include <cstdint>

typedef struct evp_mac_ctx_st EVP_MAC_CTX;

namespace qm {

inline constexpr std::size_t kPoly1305KeySize = 32;
inline constexpr std::size_t kPoly1305TagSize = 16;

class Poly1305 {
public:
    Poly1305() = default;
    ~Poly1305();
    Poly1305(const Poly1305&) = delete;
    Poly1305& operator=(const Poly1305&) = delete;

    // Starts a tag under a one-time key: a key must never authenticate two different messages.
    bool init(const std::uint8_t key[kPoly1305KeySize]);
    bool update(const std::uint8_t* data, std::size_t count);
    // The tag of everything fed since init; the object is spent afterwards.
    bool final(std::uint8_t tag[kPoly1305TagSize]);

private:
    EVP_MAC_CTX* m_context = nullptr;
};

} // namespace qm
