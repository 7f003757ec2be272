#pragma once
// Overwriting secrets (passwords, plaintext) before their memory is given back: freed memory
// keeps its content until it is reused.

#include <cstddef>

namespace qm {

// Overwrites memory in a way the compiler cannot drop.
void WipeBytes(void* data, std::size_t size);

// Overwrites a std::string's or std::vector's whole storage, the part beyond its size
// included, and empties it.
template <class Container>
void WipeContainer(Container& container)
{
    if (container.capacity() > 0)
        WipeBytes(container.data(), container.capacity() * sizeof(*container.data()));
    container.clear();
}

// Wipes a container on every way out of a scope.
template <class Container>
class WipeOnExit {
public:
    explicit WipeOnExit(Container& container) : m_container(container) {}
    ~WipeOnExit() { WipeContainer(m_container); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    Container& m_container;
};

} // namespace qm
