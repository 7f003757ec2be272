// Saving the settings and deleting a source when the disk refuses: the old settings file and the
// file to be deleted stay whole, and nothing is left behind.

#include "app/Settings.h"
#include "files/FileUtil.h"
#include "hooks/FaultInjection.h"
#include "reliability/ReliabilitySupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using qmtest::Bytes;
using qmtest::readFile;

// Default settings with one key-history entry whose saved position is consumed.
qm::Settings SettingsWithKey(std::uint32_t consumed)
{
    qm::Settings settings = qm::DefaultSettings();
    settings.keyCount = 1;
    settings.keys[0].path = "/keys/pad.key";
    settings.keys[0].consumed = consumed;
    return settings;
}

TEST(StoreFault, FailedSettingsSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    qmtest::TempDir dir;
    const std::string ini = dir.file("QUILLMARK.INI");
    // Baseline file; every failing save below must leave it byte for byte as it is.
    ASSERT_TRUE(qm::SaveSettings(SettingsWithKey(4096), ini));
    const Bytes saved = readFile(ini);

    // The last budget stops the write one byte short of a full settings file.
    for (const std::int64_t budget : {std::int64_t{0}, std::int64_t{10}, static_cast<std::int64_t>(saved.size()) - 1}) {
        SCOPED_TRACE(budget);
        {
            // The fault only matches paths containing ".~", not QUILLMARK.INI, so it hits the file
            // the save writes first; the listing check then shows that file is gone.
            const qm::ScopedWriteFault fault({.bytesBeforeFailure = budget, .pathContains = ".~"});
            EXPECT_FALSE(qm::SaveSettings(SettingsWithKey(999999), ini));
        }
        EXPECT_EQ(readFile(ini), saved);
        EXPECT_EQ(qmtest::Listing(dir.path()), std::vector<std::string>{"QUILLMARK.INI"});
    }
    qm::Settings loaded;
    qm::LoadSettings(loaded, ini);
    // The position stays at 4096, not the 999999 the failed saves tried to store.
    EXPECT_EQ(loaded.keys[0].consumed, 4096u);
}

TEST(StoreFault, SettingsFolderThatVanishedFailsTheSave)
{
    qmtest::TempDir dir;
    const std::string folder = dir.file("profile");
    std::filesystem::create_directory(folder);
    const std::string ini = folder + "/QUILLMARK.INI";
    ASSERT_TRUE(qm::SaveSettings(SettingsWithKey(1), ini));
    // The folder is removed after a save that worked; the next save has to fail and must not
    // create the folder again.
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(qm::SaveSettings(SettingsWithKey(2), ini));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(StoreFault, SecureDeleteThatCannotOverwriteKeepsTheFile)
{
    qmtest::TempDir dir;
    const std::string victim = dir.file("secret.txt");
    const Bytes secret = qmtest::Pattern(20000, 17);
    // The budgets cover nothing written, one 8192-byte block, and one byte short of the 20000-byte
    // file.
    for (const std::int64_t budget : {0, 8192, 19999}) {
        SCOPED_TRACE(budget);
        // Written again for each budget, so every run starts from the whole secret.
        qmtest::writeFile(victim, secret);
        {
            const qm::ScopedWriteFault fault({.bytesBeforeFailure = budget, .pathContains = "secret"});
            EXPECT_FALSE(qm::SecureDelete(victim, true));
        }
        EXPECT_TRUE(std::filesystem::exists(victim));
        // An overwrite that was cut short keeps the file at its full 20000 bytes.
        EXPECT_EQ(readFile(victim).size(), secret.size());
    }
}

} // namespace
