/*
 * Carries out the batch user port for a terminal: questions are answered from the options fixed on
 * the command line, and each report becomes an English line on standard error. fileStarted and
 * fileEnded set m_turn, which concerned() uses so that a later warning, refusal or interrupt marks
 * the right FileOutcome. m_outcomes grows by index as files start. Any failure, refusal, missing
 * password, interruption or unsaved settings sets m_troubled, which the caller reads once the
 * batch is over. Most paths call m_progress.finish() before printing, so a message never lands on
 * the progress line.
 */
#include "cli/TerminalBatchUi.h"

#include "cli/Interrupt.h"
#include "cli/KeyChecks.h"
#include "files/BatchTexts.h"

#include <cstdio>

namespace qm {

// Only the first "%s" is replaced, and a second one stays as written; an id with no wording gives
// just an empty string.
std::string EnglishText(Str id, const std::string& argument)
{
    const char* wording = EnglishText(id);
    std::string result = wording ? wording : "";
    if (const auto at = result.find("%s"); at != std::string::npos)
        result.replace(at, 2, argument);
    return result;
}

TerminalBatchUi::TerminalBatchUi(CliContext& context, TerminalBatchOptions options)
    : m_context(context), m_options(std::move(options)), m_progress(context.quiet)
{
}

std::optional<std::vector<std::string>> TerminalBatchUi::chooseFiles(BatchKind kind, const FileChoice&)
{
    // The choice is ignored; the kind is kept so that the progress line uses that kind's wording.
    m_kind = kind;
    return m_options.files;
}

std::optional<std::string_view> TerminalBatchUi::askPassword()
{
    // A failed read marks the batch troubled and gives no password.
    if (!ReadPassword(m_options.passwordFile, m_options.passwordEntry, m_password)) {
        m_troubled = true;
        return std::nullopt;
    }
    // The view points into m_password, so it stays valid only until discardPassword wipes it.
    return m_password.view();
}

void TerminalBatchUi::discardPassword()
{
    m_password.wipe();
}

bool TerminalBatchUi::askDeleteSources(std::size_t)
{
    return m_options.deleteSources;
}

bool TerminalBatchUi::decryptDespiteDoubt(const std::string& file, Doubt)
{
    constexpr char kDoubt[] =
        "its header points beyond the end of the key, or its data runs past it: most "
        "likely a wrong password or the wrong key, or a sender whose key ran past its "
        "end and went on at its start (which reused key)";
    // Without --force the file is recorded as failed, with the doubt as its reason, and it is not
    // decrypted.
    if (!m_options.force) {
        recordFailure(file, std::string(kDoubt) + " (--force decrypts it all the same)");
        return false;
    }
    m_progress.finish();
    // With --force the cipher file is marked kept here, so it is not reported again later as
    // undeletable.
    if (FileOutcome* outcome = concerned())
        outcome->sourceKept = true;
    PrintError("warning: " + file + ": " + kDoubt +
               "; decrypting it as --force asks, keeping the cipher file and erasing no key");
    return true;
}

bool TerminalBatchUi::acceptPlainForm(const std::string& file)
{
    m_progress.finish();
    // Without --allow-plain the source is kept and false is returned; the warning says why.
    if (!m_options.allowPlain) {
        if (FileOutcome* outcome = concerned())
            outcome->sourceKept = true;
        PrintError("warning: " + EnglishText(Str::NotAuthenticated, file) +
                   "; keeping the cipher file and erasing no key (--allow-plain allows both)");
        return false;
    }
    PrintError("warning: " + EnglishText(Str::NotAuthenticated, file) +
               "; its key is erased and its cipher file deleted as usual, as --allow-plain asks");
    return true;
}

bool TerminalBatchUi::continueAfterFailure(const std::string& file, const Message&)
{
    // Named with the reason seen on the disk; the batch goes on unless the user interrupted.
    recordFailure(file);
    // Returning false on an interrupt ends the batch after this failure.
    return !InterruptRequested();
}

void TerminalBatchUi::batchStarted(BatchKind kind, std::size_t, unsigned workers)
{
    m_kind = kind;
    // With more than one worker there is no single file in work, so progress() builds the line
    // from the snapshot instead.
    m_sideBySide = workers > 1;
}

namespace {

// Texts that only say that a file failed: the reason seen on the disk says more.
bool SaysOnlyThatItFailed(Str id)
{
    return id == Str::TestFailedForFile || id == Str::ContinueAfterError || id == Str::NotRegularFile;
}

} // namespace

void TerminalBatchUi::fileStarted(std::size_t index, const std::string& file)
{
    // Workers may start files out of order; resizing fills any skipped index with an empty outcome
    // until that file starts.
    if (index >= m_outcomes.size())
        m_outcomes.resize(index + 1);
    m_outcomes[index].input = file;
    m_turn = index;
    // Side by side the line names the files in work, from the progress.
    if (!m_sideBySide) {
        m_inWork = {file};
        // The count is 1-based: index 2 in a batch of five shows "(3 of 5)".
        m_progressText = EnglishText(TextsOf(m_kind).fileInWork, file) + " (" + std::to_string(index + 1) + " of " +
                         std::to_string(m_options.files.size()) + ")";
        m_progress.show(m_progressText, true);
        m_blockThrottle.restart();
    }
}

void TerminalBatchUi::fileEnded(std::size_t index, FileEnd end)
{
    // An end for an index that never started is ignored.
    if (index >= m_outcomes.size())
        return;
    m_turn = index;
    FileOutcome& outcome = m_outcomes[index];
    // Flags only ever turn on, so a sourceKept set earlier by a warning survives a normal end.
    outcome.stopped = outcome.stopped || end == FileEnd::Stopped;
    // A file complete when the batch stopped keeps its source on purpose.
    outcome.sourceKept = outcome.sourceKept || end == FileEnd::LeftAsIs;
}

bool TerminalBatchUi::progress(const ProgressSnapshot& snapshot)
{
    // An interrupt returns true, which stops the batch; otherwise this always returns false.
    if (InterruptRequested())
        return stopForInterrupt();
    if (!snapshot.inWork.empty() && snapshot.inWork != m_inWork) {
        m_inWork = snapshot.inWork;
        // The count is the highest index started plus one, not the number of files finished.
        m_progressText = EnglishText(TextsOf(m_kind).fileInWork, ListInWork(m_inWork)) + " (" +
                         std::to_string(m_outcomes.size()) + " of " + std::to_string(m_options.files.size()) + ")";
        m_progress.show(m_progressText, true);
        // Restarting the throttle after a new line delays the first percentage for that line.
        m_blockThrottle.restart();
    }
    if (m_progress.enabled() && m_blockThrottle.due())
        m_progress.show(m_progressText + " " +
                        Percent(static_cast<double>(snapshot.done), static_cast<double>(snapshot.total)));
    return false;
}

bool TerminalBatchUi::stopRequested()
{
    // Short-circuit: stopForInterrupt runs only once an interrupt is pending.
    return InterruptRequested() && stopForInterrupt();
}

bool TerminalBatchUi::stopForInterrupt()
{
    // Later calls return at once, so the message is printed only once.
    if (m_interrupted)
        return true;
    m_interrupted = true;
    m_troubled = true;
    m_progress.finish();
    // Side by side no single file is concerned; fileEnded marks each stopped file instead.
    if (m_sideBySide) {
        // Each file stopped is named by its end.
        PrintError("interrupted; the files in progress left no output, the files not yet started were left alone");
        return true;
    }
    if (FileOutcome* outcome = concerned())
        outcome->stopped = true;
    PrintError("interrupted; the file in progress left no output, the files not yet started were left alone");
    return true;
}

FileOutcome* TerminalBatchUi::concerned()
{
    // Null before any file has started.
    if (m_turn && *m_turn < m_outcomes.size())
        return &m_outcomes[*m_turn];
    return nullptr;
}

void TerminalBatchUi::reportFailure(const std::string& file, const Message& failure)
{
    // Generic texts are dropped so that recordFailure asks options.failureReason for the reason
    // seen on the disk.
    recordFailure(file, SaysOnlyThatItFailed(failure.id) ? std::nullopt : std::optional(EnglishText(failure)));
}

void TerminalBatchUi::reportWarning(const std::string& file, const Message& warning)
{
    m_progress.finish();
    // An unauthenticated decryption and a read cut to the key are warning lines like the others
    // of a file (the latter's text names the key's size, not the file); the rest say what they
    // are themselves.
    if (warning.id == Str::DecryptionCutToKey)
        PrintError("warning: " + file + ": " + EnglishText(warning));
    else
        PrintError((warning.id == Str::NotAuthenticated ? "warning: " : "") + EnglishText(warning));
    // A source kept since its output is not the one written is said here, not again as undeletable.
    if (FileOutcome* outcome = concerned(); outcome && warning.id == Str::OutputNotInPlace)
        outcome->sourceKept = true;
}

void TerminalBatchUi::warnReuse(const std::string& file, const std::string& ranges)
{
    m_progress.finish();
    PrintError("warning: " + file + ": " + EnglishText(Str::PadReused, ranges));
}

void TerminalBatchUi::reportRefusal(const Message& message)
{
    m_progress.finish();
    m_troubled = true;
    PrintError(EnglishText(message));
}

void TerminalBatchUi::reportShortage(std::int64_t needed, const KeyRecord& key)
{
    m_progress.finish();
    m_troubled = true;
    FileOutcome* outcome = concerned();
    // The file is named by its quoted input path, or as "the file" when none has started.
    RefuseShortKey(needed, key, outcome ? "'" + outcome->input + "'" : std::string("the file"));
    // The file never started: it is no outcome.
    if (outcome)
        outcome->stopped = true;
}

void TerminalBatchUi::reportLedgerRefusal(const Message& message)
{
    m_progress.finish();
    m_troubled = true;
    ReportLedgerFailure(message);
    // Nothing of the file was read: it is no outcome.
    if (FileOutcome* outcome = concerned())
        outcome->stopped = true;
}

void TerminalBatchUi::reportSettingsNotSaved(const std::string& settingsPath)
{
    m_troubled = true;
    ReportSettingsNotSaved(settingsPath);
}

void TerminalBatchUi::batchDone(const BatchSummary& summary)
{
    m_progress.finish();
    // Repeated paths are reported for every kind, self-test included.
    for (const RepeatedFile& repeated : summary.repeated)
        PrintError("warning: '" + repeated.path + "' names the same file as '" + repeated.first +
                   "'; it is processed once");
    if (summary.kind == BatchKind::SelfTest) {
        // A self-test prints only a pass: it must have started, not been cancelled and have zero
        // failures.
        if (summary.started && !summary.cancelled && summary.failed == 0)
            PrintLine(EnglishText(Str::TestPassed, {}));
        return;
    }
    if (!summary.started)
        return;
    // What a stop cost is said always: that pad is gone for later messages.
    for (const StoppedFile& stopped : summary.stopped) {
        // A file stopped before any pad was reserved costs nothing and is not mentioned.
        if (stopped.pad > 0)
            PrintError("'" + stopped.path + "' was stopped: " + std::to_string(stopped.pad) +
                       " bytes of key stay reserved for it and count as spent");
    }
    // The counts below appear only in verbose mode.
    if (!m_context.verbose)
        return;
    const std::string where = summary.severalFolders ? "several folders" : "'" + summary.folder + "'";
    // With nothing written this prints "0 file(s) written" and names no folder.
    PrintError(std::to_string(summary.written) + " file(s) written" + (summary.written > 0 ? " to " + where : ""));
    if (summary.verified > 0)
        PrintError(std::to_string(summary.verified) + " authenticated file(s) verified unchanged");
    if (summary.unauthenticated > 0)
        PrintError(std::to_string(summary.unauthenticated) + " file(s) of the plain form not authenticated");
}

void TerminalBatchUi::recordFailure(const std::string& input, std::optional<std::string> knownReason)
{
    m_troubled = true;
    m_progress.finish();
    // knownReason comes first, then the failureReason callback, then an empty reason.
    const std::string reason = knownReason               ? *knownReason
                               : m_options.failureReason ? m_options.failureReason(input)
                                                         : std::string();
    PrintError(WithReason("failed: " + input, reason));
    // The batch is marked troubled even when no file is concerned.
    if (FileOutcome* outcome = concerned())
        outcome->failed = true;
}

} // namespace qm
