#include "ops/CryptBatch.h"

#include "engine/Authenticated.h"
#include "engine/Encrypt.h"
#include "files/BatchFiles.h"
#include "files/BatchPipeline.h"
#include "files/BatchSteps.h"
#include "files/CryptFileArmored.h"
#include "files/FileUtil.h"
#include "files/KeyOffsetCheck.h"
#include "files/NamingSettings.h"
#include "files/OutputNaming.h"
#include "files/PadFaultText.h"
#include "ops/KeyHistory.h"
#include "ops/PadReservation.h"
#include "platform/FileIdentity.h"
#include "platform/SafeOutput.h"

#include <algorithm>

#include <unistd.h>

#include <string>
#include <vector>

namespace qm {

namespace {

constexpr CryptCommandParameters kCommands[] = {
    {BatchKind::Encrypt, std::nullopt, false, Direction::Encrypt},
    {BatchKind::Decrypt, Str::CipherFilesDescription, false, Direction::Decrypt},
    {BatchKind::EncryptArmored, std::nullopt, true, Direction::Encrypt},
    {BatchKind::DecryptArmored, Str::Ascii6FilesDescription, true, Direction::Decrypt},
};

const std::string& suffixOf(const CryptCommandParameters& command, const BatchSettings& settings)
{
    return command.ascii6 ? settings.AsciiSuffix : settings.CipherSuffix;
}

std::optional<std::vector<std::string>> chooseFiles(const CryptCommandParameters& command,
                                                    const BatchSettings& settings, BatchUi& ui)
{
    if (!command.filterDescription)
        return ui.chooseFiles(command.kind, kAllFiles);
    return ui.chooseFiles(command.kind, {*command.filterDescription, suffixOf(command, settings)});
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
    bool authenticated = false;                // the data was in the authenticated form (and, on success, verified)
    std::optional<std::uint64_t> cipherDigest; // an encryption's: CipherDigest of the data it wrote
};

bool runOperation(const CryptCommandParameters& command, const BatchSettings& settings, bool consume,
                  std::string_view password, const std::string& input, const std::string& output, KeyRecord& key,
                  const BlockProgress& progress, std::int64_t inputLimit, RunOutcome& outcome)
{
    AuthFailure auth;
    bool ok = false;
    std::uint64_t digest = 0;
    if (command.direction == Direction::Encrypt && settings.Authenticate) {
        outcome.authenticated = true;
        ok = command.ascii6 ? CryptFileArmoredAuthenticated(Direction::Encrypt, consume, password, settings.generator,
                                                            input, output, key, progress, &auth, inputLimit, &digest)
                            : EncryptFileAuthenticated(Direction::Encrypt, consume, password, settings.generator, input,
                                                       output, key, progress, &auth, inputLimit, &digest);
    } else if (command.direction == Direction::Encrypt) {
        ok = command.ascii6 ? CryptFileArmored(Direction::Encrypt, consume, password, settings.generator, input, output,
                                               key, progress, &outcome.fault, inputLimit, &digest)
                            : EncryptFile(Direction::Encrypt, consume, password, settings.generator, input, output, key,
                                          progress, &outcome.fault, inputLimit, &digest);
        if (ok)
            outcome.cipherDigest = digest;
        return ok;
    } else {
        // Either form is recognised by its marker; the plain form decrypts exactly as ever.
        ok = command.ascii6 ? DecryptFileArmoredEitherForm(consume, password, settings.generator, input, output, key,
                                                           progress, &auth, &outcome.authenticated, inputLimit)
                            : DecryptFileEitherForm(consume, password, settings.generator, input, output, key, progress,
                                                    &auth, &outcome.authenticated, inputLimit);
    }
    outcome.fault = auth.pad;
    outcome.auth = auth.error;
    if (ok && command.direction == Direction::Encrypt)
        outcome.cipherDigest = digest;
    return ok;
}

enum class Plausibility { Plausible, Overridden, Declined };

// A cipher file whose header points beyond the key was most likely made with another password or
// key: the user decides whether to decrypt it all the same.
Plausibility checkKeyOffset(const CryptCommandParameters& command, const BatchSettings& settings,
                            std::string_view password, const std::string& input, const KeyRecord& key, BatchUi& ui)
{
    if (command.direction == Direction::Encrypt ||
        CipherFileWithinKey(password, settings.generator, input, command.ascii6, key))
        return Plausibility::Plausible;
    return ui.decryptDespiteDoubt(input, Doubt::KeyOffset) ? Plausibility::Overridden : Plausibility::Declined;
}

// What one file of the batch has and gave, from its steps before to its steps after.
struct CryptItem {
    std::optional<std::string> output;
    Plausibility plausibility = Plausibility::Plausible;
    bool refused = false;          // refused before anything was opened: the failure question follows
    bool reservedPad = false;      // an encryption with its reservation on the disk
    std::int64_t padBytes = 0;     // the pad reserved
    std::uint32_t reserved = 0;    // the key's consumed after the reservation
    std::optional<PadRange> range; // an encryption's range on record
    std::string reused;            // own encryptions that the message shares pad with
    KeyRecord key;                 // the run's own copy: the engine advances its consumed
    RunOutcome outcome;
    bool ok = false;
    bool stopped = false;              // the run was stopped inside the file
    std::optional<std::string> thrown; // the run broke off with this
    bool plainForm = false;            // a plain-form cipher file where authentication is asked for
    bool plainAccepted = false;        // the person let it erase its pad and lose its source as usual
    // Reserved and saved together with a file before it, for an input of aheadSize bytes.
    std::optional<PadRange> reservedAhead;
    std::int64_t aheadSize = -1;
    // Decrypting: recorded together with a file before it, for aheadSpan.
    std::optional<DecryptionRecord> recordedAhead;
    std::optional<CipherSpan> aheadSpan;
};

// Small files have their pad reserved together, a few at a time: the record and the settings
// file are saved once for them all, before the first of them reads pad. A stop leaves the pad
// of those not yet run reserved, so a group stays small.
constexpr std::int64_t kGroupFilePad = 1 << 20; // files that reserve more go alone
constexpr std::int64_t kGroupPad = 4 << 20;     // the pad of one group at most
constexpr std::size_t kGroupFiles = 64;

// With Authenticate on, a decryption of the plain form is not authenticated: true for such a file.
bool IsPlainFormUnderAuthentication(const CryptCommandParameters& command, const BatchSettings& settings,
                                    const std::string& input)
{
    return command.direction == Direction::Decrypt && settings.Authenticate &&
           !(command.ascii6 ? IsAuthenticatedArmoredFile(input) : IsAuthenticatedFile(input));
}

// The files, on as many workers as the settings ask for; false when the batch was stopped.
bool processFiles(const CryptCommandParameters& command, const BatchSettings& settings, std::string_view password,
                  const std::vector<std::string>& paths, bool deleteSources, KeyRecord& key, BatchLedger& ledger,
                  BatchUi& ui, BatchTally& tally)
{
    // Erasing a plain-form file's pad or deleting its source needs the person's word.
    const bool plainAsks = settings.ConsumeKey != 0 || deleteSources;
    std::vector<CryptItem> items(paths.size());
    BatchRun run(ui, settings, paths);
    std::vector<OwnDigest> ownDigests; // of the files encrypted, recorded together at the end
    const bool sideBySide = BatchWorkerCount(BatchJobs(settings), paths.size()) > 1;
    bool completed = true;

    const auto padOf = [&](std::int64_t size) {
        return settings.Authenticate ? AuthenticatedFilePadReservation(size) : FilePadReservation(size);
    };
    const auto neededFor = [&](std::int64_t size) { return settings.Authenticate ? AuthenticatedPadNeed(size) : size; };
    const auto refusedBeforeOpening = [&](std::size_t index) {
        const std::string& input = paths[index];
        const std::optional<std::string>& output = items[index].output;
        return !IsSeparateOutput(input, output, settings.keyPaths) || SameFile(*output, key.path) ||
               IsIrregularSource(input) || run.writesOverAnInput(*output);
    };
    // Reserves file index's pad, and with it that of the small files after it that will run in
    // turn (as far as can be told now); false when its own reservation was refused (told).
    const auto reserveFrom = [&](std::size_t index, std::int64_t size) {
        std::vector<PadRequest> requests{{neededFor(size), padOf(size)}};
        std::vector<std::int64_t> sizes{size};
        std::int64_t group = requests[0].padBytes;
        for (std::size_t next = index + 1;
             requests[0].padBytes <= kGroupFilePad && next < paths.size() && requests.size() < kGroupFiles; ++next) {
            items[next].output = outputPathFor(command, settings, paths[next]);
            const std::int64_t nextSize = FileSize(paths[next]);
            if (nextSize < 0 || padOf(nextSize) > kGroupFilePad || group + padOf(nextSize) > kGroupPad ||
                refusedBeforeOpening(next))
                break;
            requests.push_back({neededFor(nextSize), padOf(nextSize)});
            sizes.push_back(nextSize);
            group += padOf(nextSize);
        }
        const std::vector<PadRange> ranges = ReserveSeveralOrReport(key, requests, ledger, ui);
        if (!ranges.empty())
            items[index].range = ranges[0];
        for (std::size_t k = 1; k < ranges.size(); ++k) {
            items[index + k].reservedAhead = ranges[k];
            items[index + k].aheadSize = sizes[k];
        }
        return !ranges.empty();
    };

    // A decryption's span of pad, with the digest of its data where the record needs it.
    const auto decryptionSpan = [&](std::size_t index, const CipherSpan& span, bool consume) {
        const auto length = static_cast<std::uint64_t>(std::max<std::int64_t>(span.dataLength, 0));
        DecryptionSpan read{span.offset, length, static_cast<std::uint64_t>(FilePadReservation(span.dataLength)),
                            consume, std::nullopt};
        // On exactly the range of an own encryption, its data tell whether it is that one.
        if (ledger.digestNeeded(key, read))
            read.digest = CipherDataDigest(paths[index], command.ascii6, span);
        return read;
    };
    // A question before a decryption's run: its span outside the key, or the plain form where
    // its pad or source would go.
    const auto asksFirst = [&](const std::string& input, const std::optional<CipherSpan>& span) {
        return (span && !SpanWithinKey(*span, key)) ||
               (plainAsks && IsPlainFormUnderAuthentication(command, settings, input));
    };
    // Records file index's range, and with it those of the small files after it that will run in
    // turn without a question (as far as can be told now); false when its own was refused (told).
    // A batch that erases pad records each range as erased right before its run: marked ahead, a
    // message that a stop leaves unread would be refused later; marked after, a second copy of it
    // in the batch could be read over erased pad.
    const auto recordFrom = [&](std::size_t index, const CipherSpan& span, bool consume) {
        std::vector<DecryptionSpan> spans{decryptionSpan(index, span, consume)};
        std::vector<CipherSpan> measured{span};
        std::int64_t group = FilePadReservation(span.dataLength);
        for (std::size_t next = index + 1; settings.ConsumeKey == 0 && spans[0].readLength <= kGroupFilePad &&
                                           next < paths.size() && spans.size() < kGroupFiles;
             ++next) {
            items[next].output = outputPathFor(command, settings, paths[next]);
            const std::optional<CipherSpan> nextSpan =
                refusedBeforeOpening(next) ? std::nullopt
                                           : ReadCipherSpan(password, settings.generator, paths[next], command.ascii6);
            if (!nextSpan || asksFirst(paths[next], nextSpan))
                break;
            const std::int64_t pad = FilePadReservation(nextSpan->dataLength);
            if (pad > kGroupFilePad || group + pad > kGroupPad)
                break;
            spans.push_back(decryptionSpan(next, *nextSpan, false));
            measured.push_back(*nextSpan);
            group += pad;
        }
        const std::vector<DecryptionRecord> records = ledger.recordDecryptions(key, spans);
        for (std::size_t k = 1; k < records.size(); ++k) {
            items[index + k].recordedAhead = records[k];
            items[index + k].aheadSpan = measured[k];
        }
        return ReportRecord(records.front(), paths[index], items[index].reused, ui);
    };

    PipelineSteps steps;
    steps.before = [&](std::size_t index, PipelineWork& work) {
        const std::string& input = paths[index];
        CryptItem& item = items[index];
        item.output = outputPathFor(command, settings, input);
        if (!run.start(index)) {
            completed = false;
            return ItemStart::End;
        }
        // An output that would be the input itself, the key file being read or another key file,
        // and a source that is no regular file, are refused before anything is opened (and before
        // pad is reserved for it).
        // So is an output over another file of the batch, which an item may still read, over a
        // key on record in the ledger, and over an earlier file's output.
        item.refused =
            refusedBeforeOpening(index) || ledger.keyOnRecord(*item.output) || !run.claimOutput(index, *item.output);
        if (item.refused)
            return ItemStart::Skip;
        item.plausibility = checkKeyOffset(command, settings, password, input, key, ui);
        if (item.plausibility == Plausibility::Declined)
            return ItemStart::Skip;
        item.plainForm = IsPlainFormUnderAuthentication(command, settings, input);
        if (item.plainForm && plainAsks && item.plausibility != Plausibility::Overridden)
            item.plainAccepted = ui.acceptPlainForm(input);
        // No pad is read before its reservation is on the disk; a key too short, a lock held
        // elsewhere or a reservation that cannot be saved stops the batch. The engine refuses an
        // input that is larger when it opens it than the size reserved for here.
        std::int64_t inputLimit = -1;
        item.reserved = key.consumed;
        if (command.direction == Direction::Encrypt) {
            inputLimit = FileSize(input);
            // The authenticated form needs the 32 pad bytes of its tag's key after the data too.
            item.padBytes = padOf(inputLimit);
            if (item.reservedAhead && item.aheadSize == inputLimit) {
                // On the disk since a file before it was reserved, for this very size.
                key.consumed = static_cast<std::uint32_t>(item.reservedAhead->start);
                item.range = item.reservedAhead;
            } else if (!reserveFrom(index, inputLimit)) {
                completed = false;
                return ItemStart::End;
            }
            item.reservedPad = true;
            item.reserved = ReservedConsumed(key.consumed, item.padBytes);
        }
        // A decryption run against the warning erases no pad and keeps its cipher file: with the
        // wrong password both would be lost for nothing.
        // So does a plain-form file under authentication, unless the person said otherwise.
        const bool consume = item.plausibility != Plausibility::Overridden && settings.ConsumeKey != 0 &&
                             (!item.plainForm || item.plainAccepted);
        // Before a decryption reads pad, its range goes on record (as erased when it will be): no
        // reply may use it.
        // The decryption then reads no more than was measured for the record: a cipher file that
        // grows meanwhile fails instead of reading pad that is not on record.
        if (command.direction == Direction::Decrypt) {
            const std::optional<CipherSpan> span = ReadCipherSpan(password, settings.generator, input, command.ascii6);
            inputLimit = span ? span->total : std::max<std::int64_t>(FileSize(input), 0);
            bool recorded = !span;
            if (span && item.recordedAhead && *span == *item.aheadSpan) {
                // On record since a file before it was recorded, for this very span.
                recorded = ReportRecord(*item.recordedAhead, input, item.reused, ui);
            } else if (span) {
                recorded = recordFrom(index, *span, consume);
            }
            if (!recorded) {
                completed = false;
                return ItemStart::End;
            }
        }
        item.key = key;
        // The next file's reservation starts behind this one's, as it would after this file ran
        // to its end; with one worker it has ended by then anyway.
        if (sideBySide)
            KeepPadReservation(key, item.reserved);
        run.begin(index);
        work = [&, index, consume, inputLimit](const std::atomic<bool>& stop) {
            CryptItem& mine = items[index];
            mine.ok = run.runFile(
                index, stop,
                [&](const BlockProgress& progress) {
                    return runOperation(command, settings, consume, password, paths[index], *mine.output, mine.key,
                                        progress, inputLimit, mine.outcome);
                },
                mine.stopped);
            return mine.ok ? WorkEnd::Settled : WorkEnd::NeedsDecision;
        };
        return ItemStart::Run;
    };
    // A question before a file's run waits for every earlier file's questions after its run.
    steps.asksBefore = [&](std::size_t index) {
        const std::string& input = paths[index];
        return command.direction == Direction::Decrypt &&
               asksFirst(input, ReadCipherSpan(password, settings.generator, input, command.ascii6));
    };
    steps.thrown = [&](std::size_t index, const std::string& cause) { items[index].thrown = cause; };
    steps.after = [&](std::size_t index, bool stopping) {
        const std::string& input = paths[index];
        CryptItem& item = items[index];
        // The key ends where the furthest run reached, as after one run after another.
        if (item.reservedPad)
            key.consumed = std::max(key.consumed, item.key.consumed);
        switch (run.end(index, stopping, item.stopped, item.ok, item.output.value_or(std::string()), tally)) {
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
        // A run that broke off: the pipeline starts nothing further, the files in work end as usual.
        if (item.thrown) {
            ReportThrown(ui, input, *item.thrown, tally);
            completed = false;
            return true;
        }
        const PadFault& fault = item.outcome.fault;
        // A tag that does not match: a wrong password or changed data, which cannot be told
        // apart. Nothing was written or erased, and the source stays; the next file may be fine.
        if (item.outcome.auth == AuthError::TagMismatch || item.outcome.auth == AuthError::UnknownVersion) {
            tally.failed();
            ui.reportFailure(input, {Str::AuthMismatch, input});
            return true;
        }
        // A cipher file that grew after its range went on record is this file's trouble: said, and
        // the next file may be fine.
        if (fault.kind == PadFault::Kind::InputGrew && command.direction == Direction::Decrypt) {
            tally.failed();
            ui.reportFailure(input, DescribePadFault(fault));
            return true;
        }
        // A refused pad is the key's trouble, not this file's: the next file would meet it too.
        if (fault && command.direction == Direction::Encrypt) {
            tally.failed();
            ui.reportFailure(input, DescribePadFault(fault));
            completed = false;
            return false;
        }
        // Verified and in place, but its pad could not be overwritten: the key still holds what
        // reads this message, so the cipher file is not deleted either; the person decides.
        const bool padKept = item.outcome.auth == AuthError::PadNotErased;
        if (!item.ok && !padKept) {
            tally.failed();
            if (ContinueAfterFailure(ui, input))
                return true;
            completed = false;
            return false;
        }
        tally.written(*item.output);
        if (item.range && item.outcome.cipherDigest)
            ownDigests.push_back({*item.range, *item.outcome.cipherDigest});
        if (item.outcome.authenticated && command.direction == Direction::Decrypt)
            tally.verified();
        if (padKept)
            ui.reportWarning(input, {Str::PadNotErased, input});
        if (!item.reused.empty())
            ui.warnReuse(input, item.reused);
        if (item.plainForm) {
            tally.unauthenticated();
            // Asked already when there was something to confirm; else only said.
            if (!plainAsks || item.plausibility == Plausibility::Overridden)
                ui.reportWarning(input, {Str::NotAuthenticated, input});
        }
        if (deleteSources && item.plausibility != Plausibility::Overridden && !padKept &&
            (!item.plainForm || item.plainAccepted))
            run.deleteSource(index);
        return true;
    };
    const bool finished = run.run(steps);
    if (!ownDigests.empty())
        ledger.recordOwnDigests(key, ownDigests);
    return completed && finished;
}

} // namespace

bool CheckBeforeAsking(const CryptCommandParameters& command, const BatchSettings& settings, const KeyRecord& key,
                       const std::vector<std::string>& paths, BatchUi& ui)
{
    if (paths.empty())
        return true;
    if (command.direction == Direction::Encrypt) {
        const std::int64_t size = std::max<std::int64_t>(FileSize(paths[0]), 0);
        // Without a key even an empty file is too much.
        const std::int64_t needed =
            std::max<std::int64_t>(settings.Authenticate ? AuthenticatedPadNeed(size) : size, key.path.empty());
        if (key.path.empty() || KeyIsShort(needed, key)) {
            ui.reportShortage(needed, key);
            return false;
        }
    }
    if (const std::optional<std::string> output = outputPathFor(command, settings, paths[0])) {
        const std::string folder = DirectoryOf(*output);
        if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0) {
            ui.reportRefusal({Str::OutputFolderUnwritable, folder});
            return false;
        }
    }
    return true;
}

const CryptCommandParameters& CryptCommandTable(CryptCommand command)
{
    return kCommands[static_cast<int>(command)];
}

void RunCryptBatch(const CryptCommandParameters& command, const BatchSettings& settings, KeyRecord& key,
                   BatchLedger& ledger, BatchUi& ui)
{
    if (RefuseNamingWithSeparator(settings, ui))
        return;
    BatchTally tally(command.kind);
    const std::uint32_t consumedBefore = key.consumed;
    if (const std::optional<std::vector<std::string>> chosen = chooseFiles(command, settings, ui)) {
        // Each file once, told; then what the batch needs, before the password is asked for.
        const BatchFiles files = DistinctFiles(*chosen);
        tally.repeated(files.repeated);
        const std::vector<std::string>& paths = files.paths;
        PasswordScope passwordScope(ui);
        if (!CheckBeforeAsking(command, settings, key, paths, ui)) {
            tally.cancelled();
        } else if (const std::optional<std::string_view> password = ui.askPassword()) {
            const bool deleteSources = AskDeleteSources(settings, ui, paths.size());
            ui.batchStarted(command.kind, paths.size(), BatchWorkerCount(BatchJobs(settings), paths.size()));
            tally.started();
            if (!processFiles(command, settings, *password, paths, deleteSources, key, ledger, ui, tally))
                tally.cancelled();
        }
    }
    if (key.consumed != consumedBefore)
        SettleAndReport(key, ledger, ui);
    // The note says what was written and how many authenticated files were verified.
    ui.batchDone(tally.summary());
}

} // namespace qm
