#pragma once
// Steps that the batch encryption and the batch conversion share.

#include "files/BatchProgress.h"
#include "files/BatchSummary.h"
#include "files/BatchUi.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// The batch turns to file index: side by side the port learns which file its next steps concern;
// one file after the other the progress window names it, and a stop asked for meanwhile ends the
// batch (false).
bool TurnToFile(BatchUi& ui, bool sideBySide, Str fileText, std::size_t index, const std::string& inputPath);

// How a file's run ended, as the steps after it see it.
enum class RunEnd {
    Ran,          // the batch goes on: the file's own steps follow
    Stopped,      // the run was stopped inside the file: no output, its source stays
    BatchStopped, // the batch stopped after the run: a complete output stands (and is counted), the source stays
};

// The first steps after every run: side by side the progress learns that file index ended and the
// port is turned to it; a complete output of a stopped batch is counted in tally.
RunEnd EndRun(BatchUi& ui, BatchProgress* shared, std::size_t index, const std::string& inputPath, bool stopping,
              bool stopped, bool ok, const std::string& outputPath, BatchTally& tally);

// The question whether the sources are to be deleted, asked only when the setting is on;
// true when they are.
bool AskDeleteSources(const BatchSettings& settings, BatchUi& ui);

// A file failed: beeps and asks whether to go on with the next one; true for yes. A source that
// is no regular file (a folder, device, pipe or socket) is named as such in the question.
bool ContinueAfterFailure(BatchUi& ui, const std::string& inputPath);

// True when the source exists and is no regular file: it is refused before anything is written,
// and never opened, since opening a pipe could block for good.
bool IsIrregularSource(const std::string& inputPath);

// True when output names a file to write that is neither the input itself (an empty suffix or
// prefix gives the input's own name, and writing it would destroy the input) nor one of the key
// files (writing there would destroy the pad, or fill it with known bytes), compared as files.
bool IsSeparateOutput(const std::string& inputPath, const std::optional<std::string>& outputPath,
                      const std::vector<std::string>& keyPaths);

// Deletes the source of a finished operation with overwriting, but only once its output is on
// the disk: the output and its directory entry are forced to the disk first, and when that
// fails the source stays. False when the source is still there.
bool DeleteSourceAfter(const std::string& outputPath, const std::string& inputPath);

// The batches' deletion: a source that is a symbolic link or has further hard links is kept, and
// the user told why (overwriting it would reach data under other names); any other goes through
// DeleteSourceAfter.
void DeleteSourceOrExplain(BatchUi& ui, const std::string& outputPath, const std::string& inputPath);

// The workers that settings.Jobs asks for (0: the cores), as BatchWorkerCount takes them.
unsigned BatchJobs(const BatchSettings& settings);

// The sizes of the files at paths, for weighing each in a batch's progress (0 for one that
// cannot be measured).
std::vector<std::int64_t> FileSizes(const std::vector<std::string>& paths);

// Wipes the password held by the window layer on every way out of a command; any port with a
// discardPassword() (the file commands', the text flow's).
template <typename Port>
class PasswordScope {
public:
    explicit PasswordScope(Port& ui) : m_ui(ui) {}
    ~PasswordScope() { m_ui.discardPassword(); }
    PasswordScope(const PasswordScope&) = delete;
    PasswordScope& operator=(const PasswordScope&) = delete;

private:
    Port& m_ui;
};

} // namespace qm
