#pragma once
// Finds byte strings in the process's own writable memory (heap, stacks, data, anonymous
// mappings), to show that a secret left no copy behind. The needle is given masked (every byte
// XOR mask), so that the scanning test itself holds no plain copy that it would find. The search
// itself takes nothing from the heap before it is done, so it cannot overwrite what it looks for.

#include <cstdint>
#include <string>
#include <vector>

namespace qmtest {

struct MemoryHit {
    std::uintptr_t address = 0;
    std::string mapping; // the line of /proc/self/maps it lies in

    struct Raw {
        std::uintptr_t address;
        std::size_t range;
    };
};

std::vector<MemoryHit> FindInWritableMemory(const std::vector<std::uint8_t>& maskedNeedle, std::uint8_t mask);

} // namespace qmtest
