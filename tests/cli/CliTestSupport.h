#pragma once
// A private folder with a key file, a password file and the settings file of quillmark-cli.

#include "app/Settings.h"
#include "cli/CliRunner.h"
#include "ops/KeyHistory.h"
#include "support/SampleBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qmtest {

// "Grüße €" typed as UTF-8, and the Windows-1252 bytes the desktop program makes of it.
inline const std::string kPasswordUtf8 =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xE2\x82\xAC";
inline const std::string kPasswordWin1252 =
    "Gr\xFC\xDF"
    "e \x80";

class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.path().empty());
        writeFile(m_dir.file("pw"), kPasswordUtf8 + "\n");
        // Owner-only, as a password file should be: the program warns about one that others can read.
        std::filesystem::permissions(m_dir.file("pw"),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    std::string path(const std::string& name) const { return m_dir.file(name); }
    const std::string& folder() const { return m_dir.path(); }

    CliResult cli(std::vector<std::string> args, std::string input = {}) const
    {
        return RunCli(m_dir.path(), std::move(args), std::move(input));
    }

    // A key file of size bytes made current with use-key.
    void useNewKey(std::size_t size, const std::string& name = "k.pad")
    {
        writeFile(path(name), SampleBytes(size, 99));
        const CliResult result = cli({"use-key", name});
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    // The key file as the desktop program holds it after measuring it.
    qm::KeyRecord libraryKey(const std::string& name = "k.pad") const
    {
        qm::KeyRecord key;
        key.path = path(name);
        qm::MeasureKey(key);
        return key;
    }

    qm::Settings savedSettings() const
    {
        qm::Settings settings;
        qm::LoadSettings(settings, path("quillmark.INI"));
        return settings;
    }

private:
    TempDir m_dir;
};

} // namespace qmtest
