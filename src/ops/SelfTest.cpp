#include "ops/SelfTest.h"

#include "armor/Ascii6File.h"
#include "engine/Authenticated.h"
#include "engine/Encrypt.h"
#include "files/BatchSteps.h"
#include "files/CryptFileArmored.h"
#include "files/FileProgress.h"
#include "files/FileUtil.h"
#include "ops/PadReservation.h"
#include "platform/BinaryFile.h"
#include "platform/TempName.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace qm {

namespace {

constexpr std::size_t kCompareBlock = 8192;
// Each round trip is two operations and a comparison.
constexpr int kPassesPerRound = 3;

// The two temporary files of one round trip: the intermediate result and the restored file.
// Each round trip takes fresh names, so every temporary file is one this process created
// exclusively; both are overwritten and removed when the round trip ends, whatever its outcome,
// since the restored file (and the intermediate text of the conversion) is the plain data.
class TempPair {
public:
    TempPair() : m_intermediate(MakeTempName("~qmk_tmp1")), m_restored(MakeTempName("~qmk_tmp2")) {}
    ~TempPair()
    {
        for (const auto& path : {m_intermediate, m_restored})
            if (path && !SecureDelete(*path, true))
                SecureDelete(*path, false); // not overwritten in full: still not left lying about
    }
    TempPair(const TempPair&) = delete;
    TempPair& operator=(const TempPair&) = delete;

    bool valid() const { return m_intermediate && m_restored; }
    const std::string& intermediate() const { return *m_intermediate; }
    const std::string& restored() const { return *m_restored; }

private:
    std::optional<std::string> m_intermediate;
    std::optional<std::string> m_restored;
};

// forward(path, intermediate), then back(intermediate, restored), then the comparison, each only
// when the step before succeeded; round (from 0) of rounds places their progress within the file's.
template <typename Forward, typename Back>
bool roundTrip(const std::string& path, Forward forward, Back back, const BlockProgress& progress, int round,
               int rounds)
{
    const auto pass = [&](int step) {
        return ProgressPass(progress, round * kPassesPerRound + step, rounds * kPassesPerRound);
    };
    const TempPair temp;
    return temp.valid() && forward(path, temp.intermediate(), pass(0)) &&
           back(temp.intermediate(), temp.restored(), pass(1)) && CompareFiles(path, temp.restored(), pass(2));
}

} // namespace

std::int64_t SelfTestPadReservation(std::int64_t size, bool authenticated)
{
    return 2 * FilePadReservation(size) + (authenticated ? 2 * AuthenticatedFilePadReservation(size) : 0);
}

bool CompareFiles(const std::string& pathA, const std::string& pathB, const BlockProgress& progress)
{
    BinaryFile a(pathA, BinaryFile::Mode::Read);
    BinaryFile b(pathB, BinaryFile::Mode::Read);
    if (!a.isOpen() || !b.isOpen())
        return false;
    const std::int64_t length = a.size();
    if (length < 0 || length != b.size())
        return false;
    std::vector<std::uint8_t> bufferA(kCompareBlock);
    std::vector<std::uint8_t> bufferB(kCompareBlock);
    for (std::int64_t compared = 0; compared < length;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kCompareBlock, length - compared));
        const std::size_t readA = a.read(bufferA.data(), want);
        const std::size_t readB = b.read(bufferB.data(), want);
        // A file that cannot be read to its measured end is no proof of equality.
        if (readA != want || readB != want)
            return false;
        if (std::memcmp(bufferA.data(), bufferB.data(), want) != 0)
            return false;
        compared += static_cast<std::int64_t>(want);
        if (progress && progress(compared, length))
            return false;
    }
    return true;
}

bool SelfTestFile(const std::string& path, std::string_view password, RandomParameters generator, KeyRecord& key,
                  bool authenticated, const BlockProgress& progress)
{
    const int rounds = authenticated ? 5 : 3;
    using Paths = const std::string&;
    using Progress = const BlockProgress&;
    // One kind of cipher run, there and back with consumption off, as round trip round.
    const auto cipherTrip = [&](auto run, int round) {
        const auto way = [&](Direction direction) {
            return [&, direction](Paths in, Paths out, Progress pass) {
                return run(direction, false, password, generator, in, out, key, pass);
            };
        };
        return roundTrip(path, way(Direction::Encrypt), way(Direction::Decrypt), progress, round, rounds);
    };
    // The form the settings choose: the plain one, or the authenticated one as well, read back by
    // its own decryption so that its tag is checked too.
    const bool plain = cipherTrip([](auto&&... a) { return EncryptFile(std::forward<decltype(a)>(a)...); }, 0) &&
                       cipherTrip([](auto&&... a) { return CryptFileArmored(std::forward<decltype(a)>(a)...); }, 1);
    const bool tagged =
        !authenticated ||
        (plain &&
         cipherTrip([](auto&&... a) { return EncryptFileAuthenticated(std::forward<decltype(a)>(a)...); }, 2) &&
         cipherTrip([](auto&&... a) { return CryptFileArmoredAuthenticated(std::forward<decltype(a)>(a)...); }, 3));
    return plain && tagged && roundTrip(path, Ascii6EncodeFile, Ascii6DecodeFile, progress, rounds - 1, rounds);
}

void RunSelfTest(KeyRecord& key, RandomParameters generator, BatchLedger& ledger, BatchUi& ui, bool authenticated)
{
    const std::uint32_t consumedBefore = key.consumed;
    BatchTally tally(BatchKind::SelfTest);
    if (const auto paths = ui.chooseFiles(BatchKind::SelfTest, kAllFiles)) {
        const PasswordScope passwordScope(ui);
        if (const std::optional<std::string_view> password = ui.askPassword()) {
            ui.batchStarted(BatchKind::SelfTest, paths->size(), 1);
            tally.started();
            for (std::size_t index = 0; index < paths->size(); ++index) {
                const std::string& path = (*paths)[index];
                ui.fileStarted(index, path);
                if (ui.stopRequested()) {
                    tally.cancelled();
                    break;
                }
                // The file's encryptions, one after the other: the last one's data (and tag key) must
                // fit after the others' reservations, or it would run out of key and pass for a
                // failed round trip.
                const std::int64_t size = FileSize(path);
                const std::int64_t padBytes = SelfTestPadReservation(size, authenticated);
                const std::int64_t needed =
                    authenticated ? padBytes - AuthenticatedFilePadReservation(size) + AuthenticatedPadNeed(size)
                                  : padBytes - FilePadReservation(size) + size;
                if (!ReserveOrReport(key, needed, padBytes, ledger, ui)) {
                    tally.cancelled();
                    break;
                }
                const std::uint32_t reserved = ReservedConsumed(key.consumed, padBytes);
                FileProgress progress(ui, path);
                const bool reproduced =
                    SelfTestFile(path, *password, generator, key, authenticated, progress.function());
                if (progress.stopped()) {
                    KeepPadReservation(key, reserved);
                    ui.fileEnded(index, FileEnd::Stopped);
                    tally.cancelled();
                    break;
                }
                ui.fileEnded(index, FileEnd::Done);
                if (!reproduced) {
                    tally.failed();
                    ui.reportFailure(path, {Str::TestFailedForFile, path});
                }
            }
        }
    }
    if (key.consumed != consumedBefore)
        SettleAndReport(key, ledger, ui);
    ui.batchDone(tally.summary());
}

} // namespace qm
