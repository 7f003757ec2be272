// The authenticated form when its output or its pad cannot be written: a failed decryption erases
// no pad, a failed erasure leaves the verified output in place and says so, and a failed
// encryption hands out no pad twice.

#include "engine/Authenticated.h"
#include "hooks/FaultInjection.h"
#include "reliability/ReliabilitySupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using qm::AuthError;
using qm::AuthFailure;
using qmtest::Bytes;
using qmtest::readFile;
using qmtest::writeFile;

// The sender's key starts with this many pad bytes already used. A changed pad byte is allowed
// only from here up to key.consumed.
constexpr std::uint32_t kStart = 1000;
// A 128 KiB pad, far larger than the 20000-byte input.
constexpr std::size_t kPadSize = 128 * 1024;
constexpr std::size_t kInputSize = 20000; // three blocks, the last one short

// Each instance makes a fresh folder with a pad, a plaintext, and that plaintext encrypted with
// authentication from the pad starting at kStart.
struct Fixture {
    qmtest::TempDir dir;
    Bytes pad = qmtest::Pattern(kPadSize, 3);
    Bytes plain = qmtest::Pattern(kInputSize, 7);
    std::string cipher = dir.file("plain.qmk");
    std::string back = dir.file("back.bin");

    Fixture()
    {
        writeFile(dir.file("plain.bin"), plain);
        qm::KeyRecord sender = qmtest::WriteKeyFile(dir.file("sender.key"), pad, kStart);
        EXPECT_TRUE(qm::EncryptFileAuthenticated(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters,
                                                 dir.file("plain.bin"), cipher, sender));
    }
    // Writes a receiving key file over the same pad bytes with nothing used, and returns its
    // record.
    qm::KeyRecord receiver() const { return qmtest::WriteKeyFile(dir.file("receiver.key"), pad, 0); }
};

TEST(AuthenticatedFault, DecryptionWhoseOutputFailsErasesNoPad)
{
    // The budgets fail at the first byte, midway, and one byte short of the whole plaintext, so
    // the output is never complete.
    for (const std::int64_t budget : {std::int64_t{0}, std::int64_t{5000}, std::int64_t{kInputSize - 1}}) {
        SCOPED_TRACE(budget);
        Fixture f;
        qm::KeyRecord key = f.receiver();
        AuthFailure failure;
        {
            // The fields are given in order: the byte budget, then the part of the path whose
            // writes fail.
            qm::ScopedWriteFault fault({budget, "back.bin"});
            EXPECT_FALSE(qm::EncryptFileAuthenticated(qm::Direction::Decrypt, true, "pw", qm::kBuiltInParameters,
                                                      f.cipher, f.back, key, {}, &failure));
        }
        EXPECT_EQ(failure.error, AuthError::Failed);
        // The failed decryption leaves no file at back.bin.
        EXPECT_FALSE(std::filesystem::exists(f.back));
        // The receiver's pad is unchanged byte for byte, so the message can still be read.
        EXPECT_EQ(readFile(key.path), f.pad);
        // Nothing was lost: the message still decrypts.
        ASSERT_TRUE(qm::EncryptFileAuthenticated(qm::Direction::Decrypt, true, "pw", qm::kBuiltInParameters, f.cipher,
                                                 f.back, key));
        EXPECT_EQ(readFile(f.back), f.plain);
    }
}

TEST(AuthenticatedFault, ErasureThatFailsKeepsTheVerifiedOutputAndSaysSo)
{
    Fixture f;
    qm::KeyRecord key = f.receiver();
    AuthFailure failure;
    {
        // Writes to receiver.key fail from the first byte, so the pad erasure after verification
        // fails.
        qm::ScopedWriteFault fault({0, "receiver.key"});
        EXPECT_FALSE(qm::EncryptFileAuthenticated(qm::Direction::Decrypt, true, "pw", qm::kBuiltInParameters, f.cipher,
                                                  f.back, key, {}, &failure));
    }
    // PadNotErased, not Failed: the output is verified and kept, but the pad can still read the
    // message.
    EXPECT_EQ(failure.error, AuthError::PadNotErased);
    EXPECT_EQ(readFile(f.back), f.plain);
    EXPECT_EQ(readFile(key.path), f.pad);
}

TEST(AuthenticatedFault, EncryptionWhoseOutputFailsNeverHandsOutPadTwice)
{
    // The budgets run from the first byte to past the plaintext's length.
    for (const std::int64_t budget :
         {std::int64_t{0}, std::int64_t{10}, std::int64_t{8200}, std::int64_t{kInputSize + 20}}) {
        SCOPED_TRACE(budget);
        Fixture f;
        // A fresh key file with kStart bytes used, so consumed grows from kStart.
        qm::KeyRecord key = qmtest::WriteKeyFile(f.dir.file("own.key"), f.pad, kStart);
        {
            qm::ScopedWriteFault fault({budget, "again.qmk"});
            EXPECT_FALSE(qm::EncryptFileAuthenticated(qm::Direction::Encrypt, true, "pw", qm::kBuiltInParameters,
                                                      f.dir.file("plain.bin"), f.dir.file("again.qmk"), key));
        }
        EXPECT_FALSE(std::filesystem::exists(f.dir.file("again.qmk")));
        const Bytes after = readFile(key.path);
        // Every pad byte that changed must be 0xFF, at or after kStart and before key.consumed.
        // Pad spent on the failed output is marked and recorded as used, so no later encryption
        // gets it again.
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i] != f.pad[i]) {
                ASSERT_EQ(after[i], 0xFF) << i;
                ASSERT_GE(i, kStart) << i;
                ASSERT_LT(i, key.consumed) << "pad byte " << i << " was spent but is not recorded as used";
            }
        }
    }
}

} // namespace
