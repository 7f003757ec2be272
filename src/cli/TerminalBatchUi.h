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
    // --allow-plain: a plain-form file under authentication erases its key and loses its source
    // as usual.
    bool allowPlain = false;
    // Says why a file failed, given its input path.
    std::function<std::string(const std::string& input)> failureReason;
};

// The command line's wording of a text, "%s" replaced by argument.
std::string EnglishText(Str id, const std::string& argument);
inline std::string EnglishText(const Message& message)
{
    return EnglishText(message.id, message.argument);
}

class TerminalBatchUi : public BatchUi {
public:
    TerminalBatchUi(CliContext& context, TerminalBatchOptions options);

    std::optional<std::vector<std::string>> chooseFiles(BatchKind kind, const FileChoice& choice) override;
    std::optional<std::string_view> askPassword() override;
    void discardPassword() override;
    bool askDeleteSources(std::size_t count) override;
    bool decryptDespiteDoubt(const std::string& file, Doubt reason) override;
    bool acceptPlainForm(const std::string& file) override;
    bool continueAfterFailure(const std::string& file, const Message& failure) override;
    void batchStarted(BatchKind kind, std::size_t count, unsigned workers) override;
    void fileStarted(std::size_t index, const std::string& file) override;
    void fileEnded(std::size_t index, FileEnd end) override;
    bool progress(const ProgressSnapshot& snapshot) override;
    bool stopRequested() override;
    void reportFailure(const std::string& file, const Message& failure) override;
    void reportWarning(const std::string& file, const Message& warning) override;
    void warnReuse(const std::string& file, const std::string& ranges) override;
    void reportRefusal(const Message& message) override;
    void reportShortage(std::int64_t needed, const KeyRecord& key) override;
    void reportLedgerRefusal(const Message& message) override;
    void reportSettingsNotSaved(const std::string& settingsPath) override;
    void batchDone(const BatchSummary& summary) override;

    // The files taken up, in order, with their outcome.
    const std::vector<FileOutcome>& outcomes() const { return m_outcomes; }
    // True when anything went wrong: a failed file, a refused key, no password, an interruption,
    // or settings that could not be saved.
    bool troubled() const { return m_troubled; }

private:
    // knownReason, when given, in place of options.failureReason's.
    void recordFailure(const std::string& input, std::optional<std::string> knownReason = std::nullopt);
    // Ctrl-C: the files in progress leave no output; said once. Returns true.
    bool stopForInterrupt();
    // The file that what is asked or shown now concerns: the one started or ended last.
    FileOutcome* concerned();

    CliContext& m_context;
    TerminalBatchOptions m_options;
    ProgressLine m_progress;
    SecretText m_password;
    ProgressThrottle m_blockThrottle;
    BatchKind m_kind = BatchKind::Encrypt;
    std::string m_progressText;        // the line of the files in work, without its percentage
    std::vector<std::string> m_inWork; // the files the line names
    std::vector<FileOutcome> m_outcomes;
    bool m_troubled = false;
    bool m_interrupted = false;
    bool m_sideBySide = false;
    std::optional<std::size_t> m_turn; // the file started or ended last
};

} // namespace qm
