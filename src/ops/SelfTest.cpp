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
// Five round trips, each two operations and a comparison, share the progress of one file.
constexpr int kRounds = 5;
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
// when the step before succeeded; round (from 0) places their progress within the file's.
template <typename Forward, typename Back>
bool roundTrip(const std::string& path, Forward forward, Back back, const BlockProgress& progress, int round)
{
    const auto pass = [&](int step) {
        return ProgressPass(progress, round * kPassesPerRound + step, kRounds * kPassesPerRound);
    };
    const TempPair temp;
    return temp.valid() && forward(path, temp.intermediate(), pass(0)) &&
           back(temp.intermediate(), temp.restored(), pass(1)) && CompareFiles(path, temp.restored(), pass(2));
}

} // namespace

std::int64_t SelfTestPadReservation(std::int64_t size)
{
    return 2 * FilePadReservation(size) + 2 * AuthenticatedFilePadReservation(size);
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

bool SelfTestFile(const std::string& path, std::string_view password, KeyRecord& key, const BlockProgress& progress)
{
    using Paths = const std::string&;
    using Progress = const BlockProgress&;
    // One kind of cipher run, there and back with consumption off, as round trip round.
    const auto cipherTrip = [&](auto run, int round) {
        const auto way = [&](Direction direction) {
            return [&, direction](Paths in, Paths out, Progress pass) {
                return run(direction, false, password, in, out, key, pass);
            };
        };
        return roundTrip(path, way(Direction::Encrypt), way(Direction::Decrypt), progress, round);
    };
    // The authenticated form is read back by its own decryption, so its tag is checked too.
    return cipherTrip([](auto&&... a) { return EncryptFile(std::forward<decltype(a)>(a)...); }, 0) &&
           cipherTrip([](auto&&... a) { return CryptFileArmored(std::forward<decltype(a)>(a)...); }, 1) &&
           cipherTrip([](auto&&... a) { return EncryptFileAuthenticated(std::forward<decltype(a)>(a)...); }, 2) &&
           cipherTrip([](auto&&... a) { return CryptFileArmoredAuthenticated(std::forward<decltype(a)>(a)...); }, 3) &&
           roundTrip(path, Ascii6EncodeFile, Ascii6DecodeFile, progress, 4);
}

void RunSelfTest(KeyRecord& key, BatchLedger& ledger, BatchUi& ui)
{
    const std::uint32_t consumedBefore = key.consumed;
    if (const auto paths = ui.chooseFiles(ui.text(Str::SelfTestFileDialogTitle, {}), kAllFiles)) {
        const PasswordScope passwordScope(ui);
        if (const std::optional<std::string_view> password = ui.askPassword()) {
            bool passed = true;
            bool cancelled = false;
            ui.progressOpen(ui.text(Str::SelfTestTitle, {}));
            for (const std::string& path : *paths) {
                ui.progressSetText(ui.text(Str::TestingFile, path));
                if ((cancelled = ui.progressPump()))
                    break;
                // The file's encryptions, one after the other: the last one's data and tag key must
                // fit after the others' reservations, or it would run out of key and pass for a
                // failed round trip.
                const std::int64_t size = FileSize(path);
                const std::int64_t padBytes = SelfTestPadReservation(size);
                const std::int64_t needed =
                    padBytes - AuthenticatedFilePadReservation(size) + AuthenticatedPadNeed(size);
                if (!ReserveOrReport(key, needed, padBytes, ledger, ui)) {
                    cancelled = true;
                    break;
                }
                const std::uint32_t reserved = ReservedConsumed(key.consumed, padBytes);
                FileProgress progress(ui);
                const bool reproduced = SelfTestFile(path, *password, key, progress.function());
                if ((cancelled = progress.stopped())) {
                    KeepPadReservation(key, reserved);
                    break;
                }
                if (!reproduced) {
                    passed = false;
                    ui.beep();
                    ui.showMessage(ui.text(Str::TestFailedForFile, path), ui.text(Str::TestResultCaption, {}),
                                   MessageIcon::Error);
                }
            }
            ui.progressClose();
            if (cancelled)
                ui.setStatus(ui.text(Str::OperationCancelled, {}));
            else if (passed)
                ui.showMessage(ui.text(Str::TestPassed, {}), ui.text(Str::TestResultCaption, {}),
                               MessageIcon::Information);
        }
    }
    if (key.consumed != consumedBefore)
        SettleAndReport(key, ledger, ui);
    ui.fillKeyBox();
}

} // namespace qm
