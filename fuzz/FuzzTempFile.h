#pragma once
// One private scratch file per fuzzing process, rewritten for every input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace qmfuzz {

// A fresh private folder for the whole run, removed when the run ends normally; files inside it
// are named by the caller.
inline const std::string& ScratchDir()
{
    struct Scratch {
        std::string dir;
        Scratch()
        {
            // Memory-backed when possible: a disk would make every rewrite and sync wait for it.
            const char* base = std::getenv("TMPDIR");
            if (::access("/dev/shm", W_OK) == 0)
                base = "/dev/shm";
            dir = std::string(base && *base ? base : "/tmp") + "/qmfuzz.XXXXXX";
            if (!::mkdtemp(dir.data()))
                std::abort();
        }
        ~Scratch()
        {
            std::error_code error;
            std::filesystem::remove_all(dir, error);
        }
    };
    static const Scratch scratch;
    return scratch.dir;
}

inline std::string ScratchFile(const char* name)
{
    return ScratchDir() + "/" + name;
}

inline void WriteScratch(const std::string& path, const void* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || (size && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
        std::abort();
}

inline std::string ReadScratch(const std::string& path)
{
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return text;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

} // namespace qmfuzz

// Every target checks its properties with this: a failed check is a crash libFuzzer keeps.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                        \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)
