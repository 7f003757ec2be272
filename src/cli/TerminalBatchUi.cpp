#include "cli/TerminalBatchUi.h"

#include "cli/Interrupt.h"
#include "cli/KeyChecks.h"

#include <cstdio>

namespace qm {

namespace {

// The command line's own wording of the file commands' texts; "%s" stands for the argument.
const char* EnglishTemplate(Str id)
{
    switch (id) {
    case Str::DecryptFilesAscii6Title:
    case Str::DecryptFilesTitle:
    case Str::DecryptingFilesTitle:
        return "decrypting";
    case Str::EncryptFilesAscii6Title:
    case Str::EncryptFilesTitle:
    case Str::EncryptingFilesTitle:
        return "encrypting";
    case Str::DecodeAscii6Title:
        return "decoding";
    case Str::EncodeAscii6Title:
        return "encoding";
    case Str::ErrorCaption:
        return "error";
    case Str::DeleteSourcesQuestion:
        return "delete the source files after the operation?";
    case Str::DeleteCaption:
        return "delete";
    case Str::Ready:
        return "ready";
    case Str::EncryptingFile:
        return "encrypting %s";
    case Str::OperationCancelled:
        return "operation cancelled";
    case Str::DecryptingFile:
        return "decrypting %s";
    case Str::ContinueAfterError:
        return "the operation failed for %s";
    case Str::CipherFilesDescription:
        return "cipher files";
    case Str::Ascii6FilesDescription:
        return "ASCII-6-bit files";
    case Str::SelfTestTitle:
        return "testing";
    case Str::TestingFile:
        return "testing %s";
    case Str::TestFailedForFile:
        return "test failed for %s";
    case Str::TestResultCaption:
        return "test result";
    case Str::TestPassed:
        return "Test passed.";
    case Str::PadStartBeyondLimit:
        return "the key position %s is at 2 GiB or beyond; keys are usable up to 2 GiB: use a new key";
    case Str::PadEnded:
        return "the key is too short for this data: it ends at position %s, and going on at its start "
               "would use spent key a second time";
    case Str::PadShrank:
        return "the key file ends at %s bytes, before its position: it was cut or replaced; encryption stopped";
    case Str::PadSpent:
        return "the key is spent from position %s on (a run of 0xFF bytes); spent key is never used, encryption "
               "stopped; 'key check' shows how much of the key is spent";
    case Str::EncodingFile:
        return "encoding %s";
    case Str::DecodingFile:
        return "decoding %s";
    case Str::NamingSettingHasSeparator:
        return "the setting %s in the settings file holds a path separator (/ or \\); prefix and suffixes"
               " may only rename a file beside its input, not move it to another folder";
    case Str::AttentionCaption:
        return "attention";
    case Str::NotRegularFile:
        return "%s is not a regular file";
    case Str::SourceIsLink:
        return "kept the source %s: it is a symbolic link, and overwriting it would destroy the file it "
               "points to while leaving that in place";
    case Str::SourceHardLinked:
        return "kept the source %s: it has other hard links, and overwriting it would destroy the data "
               "under those names as well";
    case Str::ImplausibleKeyOffset:
    case Str::ImplausibleTextKeyOffset:
        return "%s";
    case Str::KeyShortage:
        return "not enough unused key; extend it with 'key extend' or make a new key with 'key create'";
    case Str::SettingsNotSaved:
        return "cannot write the settings file '%s'";
    case Str::KeyPositionNotSaved:
        return "cannot save the key position to '%s'; nothing is encrypted or decrypted without its position on "
               "the disk";
    case Str::KeyPositionLockBusy:
        return "another Quillmark program is reserving key right now; nothing was encrypted, try again";
    case Str::KeyPositionRecordDamaged:
        return "the record of key positions '%s' cannot be read or is damaged (emptied or cut off); nothing is "
               "encrypted or decrypted without it";
    case Str::KeyPositionFolderUntrusted:
        return "the state folder '%s' does not belong to you or others may write in it; the record of key "
               "positions in it is not trusted, nothing is encrypted or decrypted";
    case Str::PadReused:
        return "this message shares key with your own encryptions at %s: the same key was used twice, and both "
               "messages may be readable by others";
    case Str::WarningCaption:
        return "warning";
    case Str::AuthMismatch:
        return "wrong password or changed data (the authentication tag does not match; the two cannot be "
               "told apart); nothing was written, the cipher data and the key were left as they were";
    case Str::PadNotErased:
        return "%s: decrypted and verified unchanged, but its key could not be overwritten (the key can still "
               "decrypt it); the cipher file was kept";
    case Str::InputGrew:
        return "the file grew after its key was reserved (%s bytes); nothing of it was kept, try again";
    case Str::AllFilesDescription:
        return "all files";
    case Str::SelfTestFileDialogTitle:
        return "self-test";
    case Str::PadErased:
        return "the key for this message was already used and erased (bytes %s): it was decrypted here before; "
               "nothing was read or written";
    case Str::KeyHalfFixed:
        return "the key is split into halves (middle / size in bytes: %s) and cannot be extended: the middle is "
               "agreed with the other side; use a new key";
    case Str::KeyBoxFirstHalf:
        return " - first half up to %s";
    case Str::KeyBoxSecondHalf:
        return " - second half from %s";
    case Str::DecryptionCutToKey:
        return "the data are longer than the key and cannot be a message; the whole key (%s bytes) was recorded as "
               "read, once";
    default:
        // The desktop's own texts (menus, wizard, editor): the file commands never show them.
        break;
    }
    return "";
}

} // namespace

std::string EnglishText(Str id, const std::string& argument)
{
    std::string result = EnglishTemplate(id);
    if (const auto at = result.find("%s"); at != std::string::npos)
        result.replace(at, 2, argument);
    return result;
}

TerminalBatchUi::TerminalBatchUi(CliContext& context, TerminalBatchOptions options)
    : m_context(context), m_options(std::move(options)), m_progress(context.quiet)
{
}

std::string TerminalBatchUi::text(Str id, const std::string& argument)
{
    if (id == Str::EncryptingFile || id == Str::DecryptingFile || id == Str::TestingFile || id == Str::EncodingFile ||
        id == Str::DecodingFile)
        m_announced = argument;
    return EnglishText(id, argument);
}

std::optional<std::vector<std::string>> TerminalBatchUi::chooseFiles(const std::string&, const FileChoice&)
{
    return m_options.files;
}

std::optional<std::string_view> TerminalBatchUi::askPassword()
{
    if (!ReadPassword(m_options.passwordFile, m_options.passwordEntry, m_password)) {
        m_troubled = true;
        return std::nullopt;
    }
    return m_password.view();
}

void TerminalBatchUi::discardPassword()
{
    m_password.wipe();
}

bool TerminalBatchUi::askYesNo(const std::string&, const std::string&, MessageIcon icon)
{
    // Whether to delete the sources: --delete has answered it.
    if (icon == MessageIcon::Question)
        return m_options.deleteSources;
    // Whether to decrypt a file whose header points beyond the key: --force has answered it.
    if (icon == MessageIcon::Warning) {
        constexpr char kDoubt[] =
            "its header points beyond the end of the key, or its data runs past it: most "
            "likely a wrong password or the wrong key, or a sender whose key ran past its "
            "end and went on at its start (which reused key)";
        const std::string input = concerned() ? concerned()->input : std::string();
        if (!m_options.force) {
            recordFailure(input, std::string(kDoubt) + " (--force decrypts it all the same)");
            return false;
        }
        m_progress.finish();
        if (FileOutcome* outcome = concerned())
            outcome->sourceKept = true;
        PrintError("warning: " + input + ": " + kDoubt +
                   "; decrypting it as --force asks, keeping the cipher file and erasing no key");
        return true;
    }
    // A failed file: name it and go on with the next, unless the user interrupted.
    if (const FileOutcome* outcome = concerned())
        recordFailure(outcome->input);
    return !InterruptRequested();
}

void TerminalBatchUi::showMessage(const std::string& text, const std::string&, MessageIcon icon)
{
    if (icon == MessageIcon::Error && concerned()) {
        recordFailure(concerned()->input);
        return;
    }
    m_progress.finish();
    if (icon == MessageIcon::Information) {
        PrintLine(text);
        return;
    }
    if (icon == MessageIcon::Error)
        m_troubled = true;
    PrintError(text);
}

void TerminalBatchUi::progressOpen(const std::string&) {}

void TerminalBatchUi::progressSetText(const std::string& text)
{
    // Side by side the text names the files in work; each file was taken up by its turn.
    if (m_announced && !m_sideBySide)
        m_outcomes.push_back({*m_announced});
    m_announced.reset();
    m_progressText =
        text + " (" + std::to_string(m_outcomes.size()) + " of " + std::to_string(m_options.files.size()) + ")";
    m_progress.show(m_progressText, true);
    m_blockThrottle.restart();
}

bool TerminalBatchUi::progressPump()
{
    return InterruptRequested() && stopForInterrupt();
}

bool TerminalBatchUi::progressBlock(std::int64_t done, std::int64_t total)
{
    if (InterruptRequested())
        return stopForInterrupt();
    if (m_progress.enabled() && m_blockThrottle.due())
        m_progress.show(m_progressText + " " + Percent(static_cast<double>(done), static_cast<double>(total)));
    return false;
}

bool TerminalBatchUi::stopForInterrupt()
{
    if (m_interrupted)
        return true;
    m_interrupted = true;
    m_troubled = true;
    m_progress.finish();
    // Side by side, each file stopped is named by its turn.
    if (m_sideBySide) {
        PrintError("interrupted; the files in progress left no output, the files not yet started were left alone");
        return true;
    }
    if (!m_outcomes.empty())
        m_outcomes.pop_back();
    PrintError("interrupted; the file in progress left no output, the files not yet started were left alone");
    return true;
}

void TerminalBatchUi::turnTo(std::size_t index, const std::string& inputPath, FileTurn turn)
{
    m_sideBySide = true;
    if (index >= m_outcomes.size())
        m_outcomes.resize(index + 1);
    FileOutcome& outcome = m_outcomes[index];
    outcome.input = inputPath;
    outcome.stopped = turn == FileTurn::Stopped;
    // A file complete when the batch stopped keeps its source on purpose.
    outcome.sourceKept = outcome.sourceKept || turn == FileTurn::LeftAsIs;
    m_turn = index;
}

FileOutcome* TerminalBatchUi::concerned()
{
    if (m_turn && *m_turn < m_outcomes.size())
        return &m_outcomes[*m_turn];
    return m_outcomes.empty() ? nullptr : &m_outcomes.back();
}

void TerminalBatchUi::progressClose()
{
    m_progress.finish();
}

void TerminalBatchUi::reportLedgerRefusal(const PadFaultMessage& message, std::int64_t needed, bool reservation)
{
    m_progress.finish();
    m_troubled = true;
    if (message.id == Str::KeyShortage) {
        const std::string file = concerned() ? "'" + concerned()->input + "'" : std::string("the file");
        RefuseShortKey(needed, m_context.settings.keys[0], file);
    } else {
        ReportLedgerFailure(message);
    }
    if (!reservation)
        return;
    // The file never started: it is no outcome. (Side by side it is the last one turned to.)
    if (!m_outcomes.empty())
        m_outcomes.pop_back();
    m_turn.reset();
}

void TerminalBatchUi::reportSettingsNotSaved(const std::string& settingsPath)
{
    m_troubled = true;
    ReportSettingsNotSaved(settingsPath);
}

void TerminalBatchUi::showSummary(const BatchSummary& summary)
{
    m_progress.finish();
    // What a stop cost is said always: that pad is gone for later messages.
    if (!summary.stoppedFile.empty() && summary.stoppedPad > 0)
        PrintError("'" + summary.stoppedFile + "' was stopped: " + std::to_string(summary.stoppedPad) +
                   " bytes of key stay reserved for it and count as spent");
    if (!m_context.verbose)
        return;
    const std::string where = summary.severalFolders ? "several folders" : "'" + summary.folder + "'";
    PrintError(std::to_string(summary.written) + " file(s) written" + (summary.written > 0 ? " to " + where : ""));
    if (summary.verified > 0)
        PrintError(std::to_string(summary.verified) + " authenticated file(s) verified unchanged");
}

void TerminalBatchUi::warnReuse(const std::string& ranges)
{
    m_progress.finish();
    const std::string input = concerned() ? concerned()->input + ": " : std::string();
    PrintError("warning: " + input + EnglishText(Str::PadReused, ranges));
}

void TerminalBatchUi::reportPadRefusal(const std::string& text, const std::string& inputPath)
{
    recordFailure(inputPath, text);
}

void TerminalBatchUi::recordFailure(const std::string& input, std::optional<std::string> knownReason)
{
    m_troubled = true;
    m_progress.finish();
    const std::string reason = knownReason               ? *knownReason
                               : m_options.failureReason ? m_options.failureReason(input)
                                                         : std::string();
    PrintError(WithReason("failed: " + input, reason));
    if (FileOutcome* outcome = concerned())
        outcome->failed = true;
}

} // namespace qm
