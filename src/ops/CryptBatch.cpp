#include "ops/CryptBatch.h"

#include "engine/Authenticated.h"
#include "engine/Encrypt.h"
#include "files/BatchSteps.h"
#include "files/CryptFileArmored.h"
#include "files/FileProgress.h"
#include "files/FileUtil.h"
#include "files/KeyOffsetCheck.h"
#include "files/NamingSettings.h"
#include "files/OutputNaming.h"
#include "files/PadFaultText.h"
#include "ops/PadReservation.h"
#include "platform/FileIdentity.h"

#include <algorithm>

#include <string>
#include <vector>

namespace qm {

namespace {

constexpr CryptCommandParameters kCommands[] = {
    {BatchText::EncryptFilesTitle, std::nullopt, false, Direction::Encrypt, BatchText::EncryptingFilesTitle,
     BatchText::EncryptingFile},
    {BatchText::DecryptFilesTitle, BatchText::CipherFilesDescription, false, Direction::Decrypt,
     BatchText::DecryptingFilesTitle, BatchText::DecryptingFile},
    {BatchText::EncryptFilesAscii6Title, std::nullopt, true, Direction::Encrypt, BatchText::EncryptingFilesTitle,
     BatchText::EncryptingFile},
    {BatchText::DecryptFilesAscii6Title, BatchText::Ascii6FilesDescription, true, Direction::Decrypt,
     BatchText::DecryptingFilesTitle, BatchText::DecryptingFile},
};

const std::string& suffixOf(const CryptCommandParameters& command, const BatchSettings& settings)
{
    return command.ascii6 ? settings.AsciiSuffix : settings.CipherSuffix;
}

std::optional<std::vector<std::string>> chooseFiles(const CryptCommandParameters& command,
                                                    const BatchSettings& settings, BatchUi& ui)
{
    const std::string title = ui.text(command.fileDialogTitle, {});
    if (!command.filterDescription)
        return ui.chooseFiles(title, kAllFiles);
    return ui.chooseFiles(title, {*command.filterDescription, suffixOf(command, settings)});
}

std::optional<std::string> outputPathFor(const CryptCommandParameters& command, const BatchSettings& settings,
                                         const std::string& input)
{
    const std::string& suffix = suffixOf(command, settings);
    return command.direction == Direction::Encrypt ? AppendSuffix(input, suffix)
                                                   : MakeDecodedName(input, settings.DecodePrefix, suffix);
}

// What one file's run gave beyond success.
struct RunOutcome {
    PadFault fault;
    AuthError auth = AuthError::None;
    bool authenticated = false; // the data was in the authenticated form (and, on success, verified)
};

bool runOperation(const CryptCommandParameters& command, const BatchSettings& settings, bool consume,
                  std::string_view password, const std::string& input, const std::string& output, KeyRecord& key,
                  const BlockProgress& progress, std::int64_t inputLimit, RunOutcome& outcome)
{
    AuthFailure auth;
    bool ok = false;
    if (command.direction == Direction::Encrypt && settings.Authenticate) {
        outcome.authenticated = true;
        ok = command.ascii6 ? CryptFileArmoredAuthenticated(Direction::Encrypt, consume, password, input, output, key,
                                                            progress, &auth, inputLimit)
                            : EncryptFileAuthenticated(Direction::Encrypt, consume, password, input, output, key,
                                                       progress, &auth, inputLimit);
    } else if (command.direction == Direction::Encrypt) {
        ok = command.ascii6 ? CryptFileArmored(Direction::Encrypt, consume, password, input, output, key, progress,
                                               &outcome.fault, inputLimit)
                            : EncryptFile(Direction::Encrypt, consume, password, input, output, key, progress,
                                          &outcome.fault, inputLimit);
        return ok;
    } else {
        // Either form is recognised by its marker; the plain form decrypts exactly as ever.
        ok = command.ascii6 ? DecryptFileArmoredEitherForm(consume, password, input, output, key, progress, &auth,
                                                           &outcome.authenticated)
                            : DecryptFileEitherForm(consume, password, input, output, key, progress, &auth,
                                                    &outcome.authenticated);
    }
    outcome.fault = auth.pad;
    outcome.auth = auth.error;
    return ok;
}

enum class Plausibility { Plausible, Overridden, Declined };

// A cipher file whose header points beyond the key was most likely made with another password or
// key: the user decides whether to decrypt it all the same.
Plausibility checkKeyOffset(const CryptCommandParameters& command, std::string_view password, const std::string& input,
                            const KeyRecord& key, BatchUi& ui)
{
    if (command.direction == Direction::Encrypt || CipherFileWithinKey(password, input, command.ascii6, key))
        return Plausibility::Plausible;
    ui.beep();
    return ui.askYesNo(ui.text(BatchText::ImplausibleKeyOffset, input), ui.text(BatchText::AttentionCaption, {}),
                       MessageIcon::Warning)
               ? Plausibility::Overridden
               : Plausibility::Declined;
}

// The files in turn; false when the batch was stopped.
bool processFiles(const CryptCommandParameters& command, const BatchSettings& settings, std::string_view password,
                  const std::vector<std::string>& paths, bool deleteSources, KeyRecord& key, BatchUi& ui,
                  BatchTally& tally)
{
    for (const std::string& input : paths) {
        const std::optional<std::string> output = outputPathFor(command, settings, input);
        ui.progressSetText(ui.text(command.progressText, input));
        if (ui.progressPump())
            return false;
        // An output that would be the input itself, the key file being read or another key file,
        // and a source that is no regular file, are refused before anything is opened (and before
        // pad is reserved for it).
        bool ok = IsSeparateOutput(input, output, settings.keyPaths) && !SameFile(*output, key.path) &&
                  !IsIrregularSource(input);
        const Plausibility plausibility =
            ok ? checkKeyOffset(command, password, input, key, ui) : Plausibility::Plausible;
        if (plausibility == Plausibility::Declined)
            continue;
        // No pad is read before its reservation is on the disk; a key too short, a lock held
        // elsewhere or a reservation that cannot be saved stops the batch. The engine refuses an
        // input that is larger when it opens it than the size reserved for here.
        std::int64_t inputLimit = -1;
        std::int64_t padBytes = 0;
        std::uint32_t reserved = key.consumed;
        if (ok && command.direction == Direction::Encrypt) {
            inputLimit = FileSize(input);
            // The authenticated form needs the 32 pad bytes of its tag's key after the data too.
            const std::int64_t needed = settings.Authenticate ? AuthenticatedPadNeed(inputLimit) : inputLimit;
            padBytes =
                settings.Authenticate ? AuthenticatedFilePadReservation(inputLimit) : FilePadReservation(inputLimit);
            if (!ui.reservePad(key, needed, padBytes))
                return false;
            reserved = ReservedConsumed(key.consumed, padBytes);
        }
        // Before a decryption reads pad, its range goes on record: no reply may use it.
        std::string reused;
        if (ok && command.direction == Direction::Decrypt) {
            if (const std::optional<CipherSpan> span = ReadCipherSpan(password, input, command.ascii6)) {
                const auto length = static_cast<std::uint64_t>(std::max<std::int64_t>(span->dataLength, 0));
                if (!ui.recordDecryption(key, span->offset, length,
                                         static_cast<std::uint64_t>(FilePadReservation(span->dataLength)), reused))
                    return false;
            }
        }
        FileProgress progress(ui);
        // A decryption run against the warning erases no pad and keeps its cipher file: with the
        // wrong password both would be lost for nothing.
        const bool doubtful = plausibility == Plausibility::Overridden;
        RunOutcome outcome;
        ok = ok && runOperation(command, settings, !doubtful && settings.ConsumeKey != 0, password, input, *output, key,
                                progress.function(), inputLimit, outcome);
        // A stopped file left no output; its source stays, and so does its reservation.
        if (progress.stopped()) {
            KeepPadReservation(key, reserved);
            tally.stopped(input, padBytes);
            return false;
        }
        const PadFault& fault = outcome.fault;
        // A tag that does not match: a wrong password or changed data, which cannot be told
        // apart. Nothing was written or erased, and the source stays; the next file may be fine.
        if (outcome.auth == AuthError::TagMismatch || outcome.auth == AuthError::UnknownVersion) {
            ui.reportPadRefusal(ui.text(BatchText::AuthMismatch, input), input);
            continue;
        }
        // A refused pad is the key's trouble, not this file's: the next file would meet it too.
        if (fault && command.direction == Direction::Encrypt) {
            ui.reportPadRefusal(PadFaultText(fault, ui), input);
            return false;
        }
        // Verified and in place, but its pad could not be overwritten: the key still holds what
        // reads this message, so the cipher file is not deleted either; the person decides.
        const bool padKept = outcome.auth == AuthError::PadNotErased;
        if (!ok && !padKept) {
            if (!ContinueAfterFailure(ui, input))
                return false;
            continue;
        }
        tally.written(*output);
        if (outcome.authenticated && command.direction == Direction::Decrypt)
            tally.verified();
        if (padKept)
            ui.showMessage(ui.text(BatchText::PadNotErased, input), ui.text(BatchText::WarningCaption, {}),
                           MessageIcon::Warning);
        if (!reused.empty())
            ui.warnReuse(reused);
        if (deleteSources && !doubtful && !padKept)
            DeleteSourceOrExplain(ui, *output, input);
    }
    return true;
}

} // namespace

const CryptCommandParameters& CryptCommandTable(CryptCommand command)
{
    return kCommands[static_cast<int>(command)];
}

void RunCryptBatch(const CryptCommandParameters& command, const BatchSettings& settings, KeyRecord& key, BatchUi& ui)
{
    if (RefuseNamingWithSeparator(settings, ui))
        return;
    bool completed = true;
    bool ran = false;
    BatchTally tally;
    const std::uint32_t consumedBefore = key.consumed;
    if (const std::optional<std::vector<std::string>> paths = chooseFiles(command, settings, ui)) {
        PasswordScope passwordScope(ui);
        if (const std::optional<std::string_view> password = ui.askPassword()) {
            const bool deleteSources = AskDeleteSources(settings, ui);
            ui.progressOpen(ui.text(command.progressTitle, {}));
            ui.beginWaitCursor();
            completed = processFiles(command, settings, *password, *paths, deleteSources, key, ui, tally);
            ran = true;
            ui.endWaitCursor();
            ui.progressClose();
        } else {
            ui.beep();
        }
    }
    ui.setStatus(ui.text(completed ? BatchText::Ready : BatchText::OperationCancelled, {}));
    if (key.consumed != consumedBefore)
        ui.saveKeyState();
    ui.fillKeyBox();
    // The note says what was written and how many authenticated files were verified.
    if (ran)
        ui.showSummary(tally.summary());
}

} // namespace qm
