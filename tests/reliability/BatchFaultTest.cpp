// Batches with deletion of the sources when one output cannot be written: that file's source
// stays whole, the others are encrypted (or converted) and deleted, and the pad is not reused.

#include "files/ConvertBatch.h"
#include "hooks/FaultInjection.h"
#include "ops/CryptBatch.h"
#include "ops/FakeLedgerBatchUi.h"
#include "reliability/ReliabilitySupport.h"
#include "support/ScopedEnv.h"

#include "engine/Encrypt.h"
#include "files/CryptFileArmored.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using qmtest::Bytes;
using qmtest::readFile;
namespace fs = std::filesystem;

struct BatchCase {
    const char* name;
    qm::CryptCommand command;
    const char* faultTarget; // a part of the path whose writes fail
    std::int64_t budget;     // bytes of those files written before the failure
};

class CryptBatchFault : public testing::TestWithParam<BatchCase> {};

TEST_P(CryptBatchFault, KeepsTheSourceWhoseOutputFailedAndGoesOn)
{
    qmtest::TempDir dir;
    // The armored path's temporary files go to TMP; keep them inside this test's folder.
    fs::create_directory(dir.file("tmp"));
    qmtest::ScopedEnv tmp("TMP", dir.file("tmp"));
    const Bytes pad = qmtest::Pattern(256 * 1024, 3);
    qm::KeyRecord key = qmtest::WriteKeyFile(dir.file("pad.key"), pad, 0);
    const std::vector<std::string> names = {"a.bin", "b.bin", "c.bin"};
    std::vector<Bytes> contents;
    for (std::size_t i = 0; i < names.size(); ++i) {
        contents.push_back(qmtest::Pattern(20000 + 1000 * i, 20 + static_cast<unsigned>(i)));
        qmtest::writeFile(dir.file(names[i]), contents.back());
    }

    qmtest::FakeLedgerBatchUi ui;
    ui.files = std::vector<std::string>{dir.file("a.bin"), dir.file("b.bin"), dir.file("c.bin")};
    ui.password = "secret";
    ui.answers = {true, true}; // delete the sources; go on after the failed file
    const qm::BatchSettings settings{".qm", ".txt", "_", 1, 1, {}};
    {
        const qm::ScopedWriteFault fault(
            {.bytesBeforeFailure = GetParam().budget, .pathContains = GetParam().faultTarget});
        qm::RunCryptBatch(qm::CryptCommandTable(GetParam().command), settings, key, ui, ui);
        EXPECT_GT(qm::WriteFaultHits(), 0);
    }

    EXPECT_EQ(ui.questions.size(), 2u); // the deletion question and the one after the failure
    EXPECT_EQ(readFile(dir.file("b.bin")), contents[1]);
    EXPECT_FALSE(fs::exists(dir.file("a.bin")));
    EXPECT_FALSE(fs::exists(dir.file("c.bin")));
    EXPECT_EQ(ui.saves, 4); // a reservation before each file, then the final save
    EXPECT_TRUE(fs::is_empty(dir.file("tmp")));

    // The outputs of the deleted sources are complete: each decrypts to its source, with a key
    // record that starts from the original pad.
    const bool armored = GetParam().command == qm::CryptCommand::EncryptFilesAscii6;
    const std::string suffix = armored ? ".txt" : ".qm";
    for (const std::size_t i : {std::size_t{0}, std::size_t{2}}) {
        SCOPED_TRACE(names[i]);
        qm::KeyRecord fresh = qmtest::WriteKeyFile(dir.file("copy.key"), pad, 0);
        const std::string restored = dir.file("restored");
        if (armored) {
            ASSERT_TRUE(qm::CryptFileArmored(qm::Direction::Decrypt, false, "secret", qm::kBuiltInParameters,
                                             dir.file(names[i] + suffix), restored, fresh));
        } else {
            ASSERT_TRUE(qm::EncryptFile(qm::Direction::Decrypt, false, "secret", qm::kBuiltInParameters,
                                        dir.file(names[i] + suffix), restored, fresh));
        }
        EXPECT_EQ(readFile(restored), contents[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CryptBatchFault,
    testing::Values(BatchCase{"Binary", qm::CryptCommand::EncryptFiles, "b.bin.qm", 5000},
                    BatchCase{"ArmoredText", qm::CryptCommand::EncryptFilesAscii6, "b.bin.txt", 5000},
                    // a.bin's temporary cipher file takes 20004 bytes, b.bin's fails
                    BatchCase{"ArmoredTemporary", qm::CryptCommand::EncryptFilesAscii6, "~qmka", 20004 + 5000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertBatchFault, KeepsTheSourceWhoseTextFailed)
{
    qmtest::TempDir dir;
    const Bytes first = qmtest::Pattern(9000, 1), second = qmtest::Pattern(9000, 2);
    qmtest::writeFile(dir.file("a.bin"), first);
    qmtest::writeFile(dir.file("b.bin"), second);
    qmtest::FakeLedgerBatchUi ui;
    ui.files = std::vector<std::string>{dir.file("a.bin"), dir.file("b.bin")};
    ui.answers = {true, true};
    {
        const qm::ScopedWriteFault fault({.bytesBeforeFailure = 100, .pathContains = "a.bin.txt"});
        qm::RunConvertBatch(qm::ConvertDirection::ToAscii6, {".qm", ".txt", "_", 1, 1, {}}, ui);
    }
    EXPECT_EQ(readFile(dir.file("a.bin")), first);
    EXPECT_FALSE(fs::exists(dir.file("b.bin")));
}

} // namespace

namespace {

// A verified authenticated file whose pad cannot be overwritten: its output stays (it is good),
// but the key still reads it, so the cipher file is not deleted and the person is told.
TEST(CryptBatchFault, VerifiedFileWhoseKeyCannotBeErasedKeepsItsCipherFile)
{
    for (const bool ascii6 : {false, true}) {
        SCOPED_TRACE(ascii6 ? "armored" : "binary");
        qmtest::TempDir dir;
        fs::create_directory(dir.file("tmp"));
        qmtest::ScopedEnv tmp("TMP", dir.file("tmp"));
        const Bytes pad = qmtest::Pattern(256 * 1024, 3);
        const Bytes plain = qmtest::Pattern(20000, 9);
        qmtest::writeFile(dir.file("letter.bin"), plain);
        qm::KeyRecord sender = qmtest::WriteKeyFile(dir.file("sender.key"), pad, 0);
        const std::string cipher = dir.file(ascii6 ? "letter.bin.txt" : "letter.bin.qm");
        ASSERT_TRUE(
            ascii6 ? qm::CryptFileArmoredAuthenticated(qm::Direction::Encrypt, false, "secret", qm::kBuiltInParameters,
                                                       dir.file("letter.bin"), cipher, sender)
                   : qm::EncryptFileAuthenticated(qm::Direction::Encrypt, false, "secret", qm::kBuiltInParameters,
                                                  dir.file("letter.bin"), cipher, sender));
        fs::remove(dir.file("letter.bin"));
        const Bytes sent = readFile(cipher);

        qm::KeyRecord key = qmtest::WriteKeyFile(dir.file("receiver.key"), pad, 0);
        qmtest::FakeLedgerBatchUi ui;
        ui.files = std::vector<std::string>{cipher};
        ui.password = "secret";
        ui.answers = {true}; // delete the sources
        const qm::BatchSettings settings{".qm", ".txt", "_", 1, 1, {}};
        {
            const qm::ScopedWriteFault fault({.bytesBeforeFailure = 0, .pathContains = "receiver.key"});
            qm::RunCryptBatch(
                qm::CryptCommandTable(ascii6 ? qm::CryptCommand::DecryptFilesAscii6 : qm::CryptCommand::DecryptFiles),
                settings, key, ui, ui);
        }
        EXPECT_EQ(readFile(dir.file("_letter.bin")), plain);
        EXPECT_EQ(readFile(cipher), sent) << "the cipher file stays while the key can still read it";
        EXPECT_EQ(readFile(key.path), pad);
        EXPECT_EQ(ui.warnings,
                  std::vector<std::string>{qmtest::FakeLedgerBatchUi::Text(qm::Str::PadNotErased, cipher)});
        EXPECT_TRUE(ui.questions.size() == 1u) << "only the deletion question: no 'continue after a failure?'";
        ASSERT_EQ(ui.summaries.size(), 1u);
        EXPECT_EQ(ui.summaries[0].written, 1);
        EXPECT_EQ(ui.summaries[0].verified, 1);
    }
}

} // namespace
