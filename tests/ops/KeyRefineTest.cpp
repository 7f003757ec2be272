#include "ops/KeyRefine.h"

#include "engine/Random.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

using RefineRun = qm::RefineOutcome (*)(qm::Settings&, const std::string&);

qm::RefineOutcome Mix(qm::Settings& settings, const std::string& path)
{
    return qm::MixKeyFile(settings, path, {});
}

qm::RefineOutcome Normalize(qm::Settings& settings, const std::string& path)
{
    return qm::NormalizeKeyFile(settings, path, {});
}

std::vector<std::uint8_t> KeyBytes()
{
    // Repeating byte values, so that normalizing has something to replace.
    std::vector<std::uint8_t> bytes(4096);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7) % 13);
    return bytes;
}

// Both commands that move bytes across the key: a key the history knows as partly used is
// refused before a byte or the generator state changes; an unused one is rewritten in place and
// the generator state moves on, so the next run continues the sequence.
TEST(KeyRefine, PartlyUsedKeyIsRefusedUnusedKeyIsRewritten)
{
    for (const RefineRun run : {&Mix, &Normalize}) {
        qmtest::TempDir dir;
        const std::string path = dir.file("key.pad");
        qmtest::writeFile(path, KeyBytes());
        qm::Settings settings = qm::DefaultSettings();
        settings.RndSeed = 12345;
        settings.MixWindowSize = 1024;
        settings.keyCount = 1;
        settings.keys[0].path = path;
        settings.keys[0].consumed = 100;

        const qm::RefineOutcome refused = run(settings, path);
        EXPECT_EQ(refused.result, qm::RefineResult::PartlyUsed);
        EXPECT_EQ(refused.usedUpTo, 100);
        EXPECT_EQ(qmtest::readFile(path), KeyBytes());
        EXPECT_EQ(settings.RndSeed, 12345u);

        settings.keys[0].consumed = 0;
        const qm::RefineOutcome done = run(settings, path);
        EXPECT_EQ(done.result, qm::RefineResult::Done);
        EXPECT_EQ(qmtest::readFile(path).size(), KeyBytes().size());
        EXPECT_NE(qmtest::readFile(path), KeyBytes());
        EXPECT_NE(settings.RndSeed, 12345u);
    }
}

TEST(KeyRefine, MissingKeyFails)
{
    qmtest::TempDir dir;
    for (const RefineRun run : {&Mix, &Normalize}) {
        qm::Settings settings = qm::DefaultSettings();
        EXPECT_EQ(run(settings, dir.file("missing.pad")).result, qm::RefineResult::Failed);
    }
}

} // namespace
