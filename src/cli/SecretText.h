#pragma once
// A password's bytes in one fixed buffer that is wiped when it goes out of scope.

#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

class SecretText {
public:
    // Room for a typed line of UTF-8; the password itself is much shorter.
    static constexpr std::size_t kCapacity = 1024;

    SecretText() { m_bytes.reserve(kCapacity); }
    ~SecretText() { wipe(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    std::string_view view() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }
    // The buffer itself, for filling in place; it never grows beyond kCapacity, so it never
    // moves and leaves no copy behind.
    std::string& bytes() { return m_bytes; }
    void wipe();

private:
    std::string m_bytes;
};

} // namespace qm
