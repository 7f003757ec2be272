/*
 * Checks that files survive every transform. Each chosen file goes through a binary encryption, an
 * armored encryption and an Ascii6 encoding, and each is undone into a second temporary file that
 * is compared byte by byte with the original. TempPair gives every round trip its own two
 * temporary files and removes them afterwards. RunSelfTest gets the files and a password from the
 * front end and reserves pad before each file. It reports each failed file and a final pass, and
 * saves the key state when consumed changed.
 */
#include "files/SelfTest.h"

#include "armor/Ascii6File.h"
#include "engine/Encrypt.h"
#include "files/BatchSteps.h"
#include "files/CryptFileArmored.h"
#include "files/FileUtil.h"
#include "files/PadReservation.h"
#include "platform/BinaryFile.h"
#include "platform/TempName.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace qm {

namespace {

// A 20000-byte file is compared in reads of 8192, 8192 and 3616 bytes.
constexpr std::size_t kCompareBlock = 8192;
constexpr char kFileDialogTitle[] = "Test: Datei(en) verschlüsseln/entschlüsseln/überprüfen";

// The two temporary files of one round trip: the intermediate result and the restored file.
// Each round trip takes fresh names, so every temporary file is one this process created
// exclusively; both are removed when the round trip ends, whatever its outcome.
class TempPair {
public:
    // When either name cannot be made, valid() is false and roundTrip returns false without
    // running a step.
    TempPair() : m_intermediate(MakeTempName("~qmk_tmp1")), m_restored(MakeTempName("~qmk_tmp2")) {}
    ~TempPair()
    {
        // Runs on every exit of roundTrip, so a failing step still leaves no temporary file
        // behind.
        if (m_intermediate)
            SecureDelete(*m_intermediate, false);
        if (m_restored)
            SecureDelete(*m_restored, false);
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
// when the step before succeeded.
template <typename Forward, typename Back>
bool roundTrip(const std::string& path, Forward forward, Back back)
{
    // Lives until roundTrip returns, so the files are removed only after the comparison has read
    // them.
    const TempPair temp;
    return temp.valid() && forward(path, temp.intermediate()) && back(temp.intermediate(), temp.restored()) &&
           CompareFiles(path, temp.restored());
}

} // namespace

bool CompareFiles(const std::string& pathA, const std::string& pathB)
{
    BinaryFile a(pathA, BinaryFile::Mode::Read);
    BinaryFile b(pathB, BinaryFile::Mode::Read);
    if (!a.isOpen() || !b.isOpen())
        return false;
    const std::int64_t length = a.size();
    // A size that cannot be measured, or two different sizes, fail before any byte is read; two
    // empty files compare equal without a read.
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
    }
    return true;
}

bool SelfTestFile(const std::string& path, std::string_view password, KeyRecord& key)
{
    constexpr int kNoConsumption = 0;
    // The first argument picks the direction: 1 for the forward lambdas, 0 for the ones going
    // back.
    const auto encrypt = [&](const std::string& in, const std::string& out) {
        return EncryptFile(1, kNoConsumption, password, in, out, key);
    };
    const auto decrypt = [&](const std::string& in, const std::string& out) {
        return EncryptFile(0, kNoConsumption, password, in, out, key);
    };
    const auto encryptArmored = [&](const std::string& in, const std::string& out) {
        return CryptFileArmored(1, kNoConsumption, password, in, out, key);
    };
    const auto decryptArmored = [&](const std::string& in, const std::string& out) {
        return CryptFileArmored(0, kNoConsumption, password, in, out, key);
    };
    // The round trips run in this order and stop at the first that fails.
    return roundTrip(path, encrypt, decrypt) && roundTrip(path, encryptArmored, decryptArmored) &&
           roundTrip(path, Ascii6EncodeFile, Ascii6DecodeFile);
}

void RunSelfTest(KeyRecord& key, BatchUi& ui)
{
    // Taken first, so the key state is saved whenever a run changed consumed, also after a cancel
    // or failure.
    const std::uint32_t consumedBefore = key.consumed;
    if (const auto paths = ui.chooseFiles(kFileDialogTitle, kAllFilesFilter, kAllFilesMask)) {
        const PasswordScope passwordScope(ui);
        if (const std::optional<std::string_view> password = ui.askPassword()) {
            bool passed = true;
            bool cancelled = false;
            ui.progressOpen(ui.text(BatchText::SelfTestTitle, {}));
            ui.progressResize(kBatchProgressWidth, kBatchProgressHeight);
            for (const std::string& path : *paths) {
                ui.progressSetText(ui.text(BatchText::TestingFile, path));
                // Polled once per file, so a cancel ends the run between files, never in the
                // middle of one.
                if ((cancelled = ui.progressPump()))
                    break;
                // Two encryptions of the file, binary and armored, write cipher data to temporary
                // files; the test checks no shortage, as it never did.
                constexpr std::int64_t kNoShortageCheck = -1;
                // Pad for both encryptions of this file; a refused reservation ends the run like a
                // cancel, so no success message follows.
                if (!ui.reservePad(key, kNoShortageCheck, 2 * FilePadReservation(FileSize(path)))) {
                    cancelled = true;
                    break;
                }
                // A failed file does not stop the run; the remaining files are still tested, but
                // the final pass message is withheld.
                if (!SelfTestFile(path, *password, key)) {
                    passed = false;
                    ui.beep();
                    ui.showMessage(ui.text(BatchText::TestFailedForFile, path),
                                   ui.text(BatchText::TestResultCaption, {}), BatchIcon::Error);
                }
            }
            ui.progressClose();
            if (passed && !cancelled)
                ui.showMessage(ui.text(BatchText::TestPassed, {}), ui.text(BatchText::TestResultCaption, {}),
                               BatchIcon::Information);
        }
    }
    if (key.consumed != consumedBefore)
        ui.saveKeyState();
    ui.fillKeyBox();
}

} // namespace qm
