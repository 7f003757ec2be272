#pragma once
// The file commands' user port on a terminal: the files come from the command line, the
// password from the terminal or a file, a failed file is named with its reason on standard
// error and the batch goes on, and progress shows on standard error.

#include "cli/CliContext.h"
#include "cli/PasswordInput.h"
#include "cli/ProgressLine.h"
#include "files/BatchUi.h"
#include "files/PadFaultText.h"
#include "files/ProgressThrottle.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// What became of one file the batch took up.
struct FileOutcome {
    std::string input;
    bool failed = false;
    bool sourceKept = false; // kept on purpose under --delete, and the user told why
    bool stopped = false;    // stopped with the files side by side: no output
};

struct TerminalBatchOptions {
    std::vector<std::string> files;
    std::optional<std::string> passwordFile;
    PasswordEntry passwordEntry = PasswordEntry::Once;
    bool deleteSources = false;
    // --force: decrypt also a file whose header points beyond the key (a likely wrong password).
    bool force = false;
    // Says why a file failed, given its input path.
    std::function<std::string(const std::string& input)> failureReason;
};

// The command line's wording of a text of the file commands, "%s" replaced by argument.
std::string EnglishText(Str id, const std::string& argument);
inline std::string EnglishText(const PadFaultMessage& message)
{
    return EnglishText(message.id, message.argument);
}

class TerminalBatchUi : public BatchUi {
public:
    TerminalBatchUi(CliContext& context, TerminalBatchOptions options);

    std::string text(Str id, const std::string& argument) override;
    std::optional<std::vector<std::string>> chooseFiles(const std::string& title, const FileChoice& choice) override;
    std::optional<std::string_view> askPassword() override;
    void discardPassword() override;
    bool askYesNo(const std::string& text, const std::string& caption, MessageIcon icon) override;
    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
    void beep() override {}
    void progressOpen(const std::string& title) override;
    void progressSetText(const std::string& text) override;
    bool progressPump() override;
    bool progressBlock(std::int64_t done, std::int64_t total) override;
    void progressClose() override;
    void turnTo(std::size_t index, const std::string& inputPath, FileTurn turn) override;
    void beginWaitCursor() override {}
    void endWaitCursor() override {}
    void setStatus(const std::string&) override {}
    void showSummary(const BatchSummary& summary) override;
    void fillKeyBox() override {}
    void warnReuse(const std::string& ranges) override;
    void reportPadRefusal(const std::string& text, const std::string& inputPath) override;

    // The files taken up, in order, with their outcome.
    const std::vector<FileOutcome>& outcomes() const { return m_outcomes; }
    // True when anything went wrong: a failed file, a refused key, no password, an interruption,
    // or settings that could not be saved.
    bool troubled() const { return m_troubled; }

    void reportLedgerRefusal(const PadFaultMessage& message, std::int64_t needed, bool reservation) override;
    void reportSettingsNotSaved(const std::string& settingsPath) override;

private:
    // knownReason, when given, in place of options.failureReason's.
    void recordFailure(const std::string& input, std::optional<std::string> knownReason = std::nullopt);
    // Ctrl-C: the file announced or in progress leaves no output; said once. Returns true.
    bool stopForInterrupt();
    // The file that what is asked or shown now concerns: the one the batch turned to, else the
    // last one announced; nothing before the first.
    FileOutcome* concerned();

    CliContext& m_context;
    TerminalBatchOptions m_options;
    ProgressLine m_progress;
    SecretText m_password;
    ProgressThrottle m_blockThrottle;
    std::string m_progressText; // the current file's line, without its percentage
    std::vector<FileOutcome> m_outcomes;
    std::optional<std::string> m_announced; // the file the next progress text is about
    bool m_troubled = false;
    bool m_interrupted = false;
    bool m_sideBySide = false;         // the batch names each file it turns to
    std::optional<std::size_t> m_turn; // the file it turned to last
};

} // namespace qm
