#pragma once
// The one buffer in which a command keeps a password: at most 255 bytes of Windows-1252,
// wiped when the command ends.

#include <array>
#include <cstddef>
#include <string_view>

namespace qm {

class SecretBuffer {
public:
    static constexpr std::size_t kCapacity = 255;

    SecretBuffer() = default;
    ~SecretBuffer() { wipe(); }
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;

    // Copies at most kCapacity bytes.
    void assign(std::string_view bytes);
    void wipe();

    std::string_view view() const { return {m_bytes.data(), m_length}; }
    std::size_t size() const { return m_length; }

private:
    std::array<char, kCapacity + 1> m_bytes{};
    std::size_t m_length = 0;
};

} // namespace qm
