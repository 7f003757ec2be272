#include "ops/CryptBatch.h"

#include "engine/Authenticated.h"
#include "engine/Encrypt.h"
#include "files/BatchPipeline.h"
#include "files/BatchProgress.h"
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
    {Str::EncryptFilesTitle, std::nullopt, false, Direction::Encrypt, Str::EncryptingFilesTitle, Str::EncryptingFile},
    {Str::DecryptFilesTitle, Str::CipherFilesDescription, false, Direction::Decrypt, Str::DecryptingFilesTitle,
     Str::DecryptingFile},
    {Str::EncryptFilesAscii6Title, std::nullopt, true, Direction::Encrypt, Str::EncryptingFilesTitle,
     Str::EncryptingFile},
    {Str::DecryptFilesAscii6Title, Str::Ascii6FilesDescription, true, Direction::Decrypt, Str::DecryptingFilesTitle,
     Str::DecryptingFile},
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
    return ui.askYesNo(ui.text(Str::ImplausibleKeyOffset, input), ui.text(Str::AttentionCaption, {}),
                       MessageIcon::Warning)
               ? Plausibility::Overridden
               : Plausibility::Declined;
}

// What one file of the batch has and gave, from its steps before to its steps after.
struct CryptItem {
    std::optional<std::string> output;
    Plausibility plausibility = Plausibility::Plausible;
    bool refused = false;       // refused before anything was opened: the failure question follows
    bool reservedPad = false;   // an encryption with its reservation on the disk
    std::int64_t padBytes = 0;  // the pad reserved
    std::uint32_t reserved = 0; // the key's consumed after the reservation
    std::string reused;         // own encryptions that the message shares pad with
    KeyRecord key;              // the run's own copy: the engine advances its consumed
    RunOutcome outcome;
    bool ok = false;
    bool stopped = false; // the run was stopped inside the file
};

// The files, on as many workers as the settings ask for; false when the batch was stopped.
bool processFiles(const CryptCommandParameters& command, const BatchSettings& settings, std::string_view password,
                  const std::vector<std::string>& paths, bool deleteSources, KeyRecord& key, BatchLedger& ledger,
                  BatchUi& ui, BatchTally& tally)
{
    const unsigned workers = BatchWorkerCount(BatchJobs(settings), paths.size());
    std::vector<CryptItem> items(paths.size());
    // Side by side, the batch's progress is shown from the workers' notes; one worker shows each
    // file's own, as ever.
    std::optional<BatchProgress> shared;
    if (workers > 1)
        shared.emplace(ui, command.progressText, FileSizes(paths));
    bool completed = true;

    PipelineSteps steps;
    steps.before = [&](std::size_t index, PipelineWork& work) {
        const std::string& input = paths[index];
        CryptItem& item = items[index];
        item.output = outputPathFor(command, settings, input);
        if (!TurnToFile(ui, shared.has_value(), command.progressText, index, input)) {
            completed = false;
            return ItemStart::End;
        }
        // An output that would be the input itself, the key file being read or another key file,
        // and a source that is no regular file, are refused before anything is opened (and before
        // pad is reserved for it).
        item.refused = !IsSeparateOutput(input, item.output, settings.keyPaths) || SameFile(*item.output, key.path) ||
                       IsIrregularSource(input);
        if (item.refused)
            return ItemStart::Skip;
        item.plausibility = checkKeyOffset(command, password, input, key, ui);
        if (item.plausibility == Plausibility::Declined)
            return ItemStart::Skip;
        // No pad is read before its reservation is on the disk; a key too short, a lock held
        // elsewhere or a reservation that cannot be saved stops the batch. The engine refuses an
        // input that is larger when it opens it than the size reserved for here.
        std::int64_t inputLimit = -1;
        item.reserved = key.consumed;
        if (command.direction == Direction::Encrypt) {
            inputLimit = FileSize(input);
            // The authenticated form needs the 32 pad bytes of its tag's key after the data too.
            const std::int64_t needed = settings.Authenticate ? AuthenticatedPadNeed(inputLimit) : inputLimit;
            item.padBytes =
                settings.Authenticate ? AuthenticatedFilePadReservation(inputLimit) : FilePadReservation(inputLimit);
            if (!ReserveOrReport(key, needed, item.padBytes, ledger, ui)) {
                completed = false;
                return ItemStart::End;
            }
            item.reservedPad = true;
            item.reserved = ReservedConsumed(key.consumed, item.padBytes);
        }
        // Before a decryption reads pad, its range goes on record: no reply may use it.
        if (command.direction == Direction::Decrypt) {
            if (const std::optional<CipherSpan> span = ReadCipherSpan(password, input, command.ascii6)) {
                const auto length = static_cast<std::uint64_t>(std::max<std::int64_t>(span->dataLength, 0));
                const DecryptionSpan read{
                    span->offset, length, static_cast<std::uint64_t>(FilePadReservation(span->dataLength)),
                    item.plausibility != Plausibility::Overridden && settings.ConsumeKey != 0, std::nullopt};
                if (!RecordOrReport(key, read, item.reused, ledger, ui)) {
                    completed = false;
                    return ItemStart::End;
                }
            }
        }
        item.key = key;
        // The next file's reservation starts behind this one's, as it would after this file ran
        // to its end; with one worker it has ended by then anyway.
        if (shared) {
            KeepPadReservation(key, item.reserved);
            shared->begin(index, input);
        }
        // A decryption run against the warning erases no pad and keeps its cipher file: with the
        // wrong password both would be lost for nothing.
        const bool consume = item.plausibility != Plausibility::Overridden && settings.ConsumeKey != 0;
        work = [&, index, consume, inputLimit](const std::atomic<bool>& stop) {
            CryptItem& mine = items[index];
            if (shared) {
                mine.ok = runOperation(command, settings, consume, password, paths[index], *mine.output, mine.key,
                                       shared->function(index, stop), inputLimit, mine.outcome);
                mine.stopped = !mine.ok && stop.load();
            } else {
                FileProgress progress(ui);
                mine.ok = runOperation(command, settings, consume, password, paths[index], *mine.output, mine.key,
                                       progress.function(), inputLimit, mine.outcome);
                mine.stopped = progress.stopped();
            }
            return mine.ok ? WorkEnd::Settled : WorkEnd::NeedsDecision;
        };
        return ItemStart::Run;
    };
    steps.after = [&](std::size_t index, bool stopping) {
        const std::string& input = paths[index];
        CryptItem& item = items[index];
        // The key ends where the furthest run reached, as after one run after another.
        if (item.reservedPad)
            key.consumed = std::max(key.consumed, item.key.consumed);
        switch (EndRun(ui, shared ? &*shared : nullptr, index, input, stopping, item.stopped, item.ok,
                       item.output.value_or(std::string()), tally)) {
        case RunEnd::Stopped: // its reservation stays taken
            KeepPadReservation(key, item.reserved);
            tally.stopped(input, item.padBytes);
            completed = false;
            return false;
        case RunEnd::BatchStopped:
            return false;
        case RunEnd::Ran:
            break;
        }
        if (item.plausibility == Plausibility::Declined)
            return true;
        const PadFault& fault = item.outcome.fault;
        // A tag that does not match: a wrong password or changed data, which cannot be told
        // apart. Nothing was written or erased, and the source stays; the next file may be fine.
        if (item.outcome.auth == AuthError::TagMismatch || item.outcome.auth == AuthError::UnknownVersion) {
            ui.reportPadRefusal(ui.text(Str::AuthMismatch, input), input);
            return true;
        }
        // A refused pad is the key's trouble, not this file's: the next file would meet it too.
        if (fault && command.direction == Direction::Encrypt) {
            ui.reportPadRefusal(PadFaultText(fault, ui), input);
            completed = false;
            return false;
        }
        // Verified and in place, but its pad could not be overwritten: the key still holds what
        // reads this message, so the cipher file is not deleted either; the person decides.
        const bool padKept = item.outcome.auth == AuthError::PadNotErased;
        if (!item.ok && !padKept) {
            if (ContinueAfterFailure(ui, input))
                return true;
            completed = false;
            return false;
        }
        tally.written(*item.output);
        if (item.outcome.authenticated && command.direction == Direction::Decrypt)
            tally.verified();
        if (padKept)
            ui.showMessage(ui.text(Str::PadNotErased, input), ui.text(Str::WarningCaption, {}), MessageIcon::Warning);
        if (!item.reused.empty())
            ui.warnReuse(item.reused);
        if (deleteSources && item.plausibility != Plausibility::Overridden && !padKept)
            DeleteSourceOrExplain(ui, *item.output, input);
        return true;
    };
    if (shared)
        steps.idle = [&] { return shared->show(); };
    const bool finished = RunBatchPipeline(paths.size(), workers, steps);
    return completed && finished;
}

} // namespace

const CryptCommandParameters& CryptCommandTable(CryptCommand command)
{
    return kCommands[static_cast<int>(command)];
}

void RunCryptBatch(const CryptCommandParameters& command, const BatchSettings& settings, KeyRecord& key,
                   BatchLedger& ledger, BatchUi& ui)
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
            completed = processFiles(command, settings, *password, *paths, deleteSources, key, ledger, ui, tally);
            ran = true;
            ui.endWaitCursor();
            ui.progressClose();
        } else {
            ui.beep();
        }
    }
    ui.setStatus(ui.text(completed ? Str::Ready : Str::OperationCancelled, {}));
    if (key.consumed != consumedBefore)
        SettleAndReport(key, ledger, ui);
    ui.fillKeyBox();
    // The note says what was written and how many authenticated files were verified.
    if (ran)
        ui.showSummary(tally.summary());
}

} // namespace qm
