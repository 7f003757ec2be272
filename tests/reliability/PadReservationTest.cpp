// The key position saved before each file of a batch is written: exactly where the engine will
// leave the key, and on record before the first byte of that file's output exists.

#include "ops/PadReservation.h"
#include "engine/Encrypt.h"
#include "ops/CryptBatch.h"
#include "ops/FakeLedgerBatchUi.h"
#include "reliability/ReliabilitySupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using qmtest::readFile;

// For each size, the engine's final key.consumed must equal the position that ReservedConsumed
// computes from the start (100) and FilePadReservation of that size.
TEST(PadReservation, MatchesWhatTheEngineReads)
{
    qmtest::TempDir dir;
    // Sizes cover an empty file, one byte, and 8191, 8192 and 8193 around a block limit, plus a
    // short and an exact multiple of 8192.
    for (const std::size_t size : {0, 1, 8191, 8192, 8193, 20000, 3 * 8192}) {
        SCOPED_TRACE(size);
        // A new key at position 100 for each size; 64 KiB of pad leaves room for the largest file.
        qm::KeyRecord key = qmtest::WriteKeyFile(dir.file("pad.key"), qmtest::Pattern(64 * 1024, 1), 100);
        qmtest::writeFile(dir.file("in"), qmtest::Pattern(size, 2));
        ASSERT_TRUE(qm::EncryptFile(qm::Direction::Encrypt, false, "pw", qm::kBuiltInParameters, dir.file("in"),
                                    dir.file("out"), key));
        EXPECT_EQ(key.consumed, qm::ReservedConsumed(100, qm::FilePadReservation(static_cast<std::int64_t>(size))));
    }
    // From 0xFFFFF000 a 1 MiB reservation does not fit in 32 bits; the expected result is
    // 0xFFFFFFFF, not a small wrapped value.
    EXPECT_EQ(qm::ReservedConsumed(0xFFFFF000u, qm::FilePadReservation(1 << 20)), 0xFFFFFFFFu);
}

// Records the position of every reservation and whether the file about to be written was there yet.
class RecordingUi : public qmtest::FakeLedgerBatchUi {
public:
    explicit RecordingUi(std::vector<std::string> outputs) : m_outputs(std::move(outputs)) {}
    struct Save {
        std::uint32_t consumed;
        std::size_t outputsPresent;
    };
    std::vector<Save> recorded;
    // Counts which outputs exist at the moment of the reservation, records the position this
    // reservation leads to, then hands over to the base class so the batch runs as it would with
    // the plain fake.
    qm::ReserveResult reservePad(qm::KeyRecord& key, std::int64_t needed, std::int64_t padBytes) override
    {
        std::size_t present = 0;
        for (const auto& output : m_outputs)
            present += std::filesystem::exists(output) ? 1 : 0;
        recorded.push_back({qm::ReservedConsumed(key.consumed, padBytes), present});
        return FakeLedgerBatchUi::reservePad(key, needed, padBytes);
    }

private:
    std::vector<std::string> m_outputs;
};

TEST(PadReservation, BatchSavesEachFilesPositionBeforeWritingIt)
{
    qmtest::TempDir dir;
    qm::KeyRecord key = qmtest::WriteKeyFile(dir.file("pad.key"), qmtest::Pattern(256 * 1024, 3), 500);
    // The empty middle file checks that a file with no data still gets a reservation of its own.
    const std::vector<std::size_t> sizes = {10000, 0, 70000};
    std::vector<std::string> inputs, outputs;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        inputs.push_back(dir.file("f" + std::to_string(i)));
        outputs.push_back(inputs.back() + ".qm");
        qmtest::writeFile(inputs.back(), qmtest::Pattern(sizes[i], 4));
    }
    RecordingUi ui(outputs);
    ui.files = inputs;
    ui.password = "pw";
    // The same ui object fills both of the last two parameters.
    qm::RunCryptBatch(qm::CryptCommandTable(qm::CryptCommand::EncryptFiles), {".qm", ".txt", "_", 1, 0, {}}, key, ui,
                      ui);

    ASSERT_EQ(ui.recorded.size(), sizes.size()); // one reservation per file
    // Reservations chain: each file's position starts from the one before, beginning at the key's
    // 500.
    std::uint32_t expected = 500;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        expected = qm::ReservedConsumed(expected, qm::FilePadReservation(static_cast<std::int64_t>(sizes[i])));
        EXPECT_EQ(ui.recorded[i].consumed, expected) << "file " << i;
        // When file i is reserved, only the i earlier outputs exist, so its position is saved
        // before its own output is written.
        EXPECT_EQ(ui.recorded[i].outputsPresent, i) << "file " << i;
    }
    // After the batch the key ends exactly at the last saved position.
    EXPECT_EQ(key.consumed, expected);
}

} // namespace
