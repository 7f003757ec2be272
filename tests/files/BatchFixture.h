#pragma once
// A folder with a key file and TMP pointing into it, for the tests of the file commands.

#include "engine/KeyRecord.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qmtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes PatternBytes(std::size_t size, unsigned seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * (2 * seed + 7) + seed * 13 + (i >> 8)) % 256);
    return bytes;
}

class BatchFixture : public ::testing::Test {
protected:
    TempDir m_dir;
    std::string m_tmp;
    qm::KeyRecord m_key;
    std::optional<qmtest::ScopedEnv> m_tmpEnv;

    void SetUp() override
    {
        m_tmp = m_dir.file("tmp");
        std::filesystem::create_directory(m_tmp);
        m_tmpEnv.emplace("TMP", m_tmp);
        useKey(256 * 1024);
    }
    void TearDown() override { m_tmpEnv.reset(); }

    void useKey(std::size_t size, const std::string& name = "key.pad")
    {
        m_key = {};
        m_key.path = m_dir.file(name);
        writeFile(m_key.path, PatternBytes(size, 99));
        m_key.size = static_cast<std::uint32_t>(size);
        m_key.writable = 1;
    }

    std::string file(const std::string& name) const { return m_dir.file(name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

    std::string makeFile(const std::string& name, std::size_t size, unsigned seed = 1)
    {
        writeFile(file(name), PatternBytes(size, seed));
        return file(name);
    }

    // A file that this user cannot read; false when permissions do not bind (running as root).
    bool makeUnreadable(const std::string& path)
    {
        ::chmod(path.c_str(), 0);
        return ::access(path.c_str(), R_OK) != 0;
    }

    // Files left in the temporary folder.
    std::vector<std::string> temporaryLeftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_tmp))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

} // namespace qmtest
