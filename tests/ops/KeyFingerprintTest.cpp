// The fingerprint names a key's bytes: equal bytes give equal fingerprints, one changed byte
// another, and the name that was kept for a key stays while its spent pad is erased.

#include "ops/KeyFingerprint.h"

#include "support/SampleBytes.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using qmtest::SampleBytes;

TEST(KeyFingerprintTest, NamesTheBytesInGroupsThatReadAloud)
{
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("a.pad"), SampleBytes(100000, 5));
    qmtest::writeFile(dir.file("b.pad"), SampleBytes(100000, 5));
    std::vector<std::uint8_t> changed = SampleBytes(100000, 5);
    changed[99999] ^= 0x80;
    qmtest::writeFile(dir.file("c.pad"), changed);

    const std::string a = qm::FormatFingerprint(*qm::DigestOfFile(dir.file("a.pad")));
    EXPECT_TRUE(std::regex_match(a, std::regex("[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}")))
        << a;
    EXPECT_EQ(qm::FormatFingerprint(*qm::DigestOfFile(dir.file("b.pad"))), a);
    EXPECT_NE(qm::FormatFingerprint(*qm::DigestOfFile(dir.file("c.pad"))), a);
    // SHA-256 of no bytes begins e3b0c44298fc1c14: its first 60 bits in Crockford's base 32
    // (computed apart from the program: python3 hashlib).
    qmtest::writeFile(dir.file("empty"), std::string());
    EXPECT_EQ(qm::FormatFingerprint(*qm::DigestOfFile(dir.file("empty"))), "WERC-8GMR-ZGE1");
}

TEST(KeyFingerprintTest, KeptWithTheKeyUntilItsBytesAreChangedOnPurpose)
{
    qmtest::TempDir dir;
    qmtest::ScopedEnv state{"XDG_STATE_HOME", dir.path()};
    qmtest::writeFile(dir.file("k.pad"), SampleBytes(4096, 9));
    EXPECT_FALSE(qm::KeptFingerprint(dir.file("k.pad")));
    const std::optional<std::string> first = qm::KeyFingerprint(dir.file("k.pad"));
    ASSERT_TRUE(first);
    EXPECT_EQ(qm::KeptFingerprint(dir.file("k.pad")), first);

    // Spent pad erased in place: same file, same size, the same name.
    std::vector<std::uint8_t> erased = SampleBytes(4096, 9);
    std::fill(erased.begin(), erased.begin() + 100, 0xFF);
    qmtest::writeFile(dir.file("k.pad"), erased);
    EXPECT_EQ(qm::KeyFingerprint(dir.file("k.pad")), first);

    qm::ForgetFingerprint(dir.file("k.pad"));
    EXPECT_NE(qm::KeyFingerprint(dir.file("k.pad")), first);
}

} // namespace
