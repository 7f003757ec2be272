// The output's folder disappears while the output is written: whatever the encryption could
// tell, the source is not deleted, because the output is no longer there to be forced to disk.

#include "engine/Encrypt.h"
#include "files/BatchSteps.h"
#include "reliability/ReliabilitySupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using qmtest::readFile;

TEST(VanishingFolder, SourceStaysWhenTheOutputFolderWentAwayDuringTheRun)
{
    qmtest::TempDir dir;
    const std::string outFolder = dir.file("out");
    fs::create_directory(outFolder);
    const qmtest::Bytes plain = qmtest::Pattern(3u << 20, 5);
    qmtest::writeFile(dir.file("plain.bin"), plain);
    qm::KeyRecord key = qmtest::WriteKeyFile(dir.file("pad.key"), qmtest::Pattern(4u << 20, 6), 0);

    const std::string output = outFolder + "/plain.bin.qm";
    bool removed = false;
    const auto removeFolder = [&](std::int64_t, std::int64_t) {
        if (!removed)
            removed = fs::remove_all(outFolder) > 0;
        return false;
    };
    qm::EncryptFile(qm::Direction::Encrypt, true, "pw", qm::kBuiltInParameters, dir.file("plain.bin"), output, key,
                    removeFolder);
    ASSERT_TRUE(removed);
    EXPECT_GT(key.consumed, 0u);

    EXPECT_FALSE(qm::DeleteSourceAfter(output, dir.file("plain.bin")));
    EXPECT_EQ(readFile(dir.file("plain.bin")), plain);
}

} // namespace
