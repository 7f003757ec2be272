#pragma once
// Steps that the batch encryption and the batch conversion share.

#include "engine/RunBuffers.h"
#include "files/BatchPipeline.h"
#include "files/BatchProgress.h"
#include "files/BatchSummary.h"
#include "files/BatchUi.h"
#include "platform/FileIdentity.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// An output as its run left it: the file under the output's name and its size. A source is
// deleted only while its output is still exactly this file.
struct PlacedOutput {
    FileId id;
    std::int64_t size = 0;
};

// The file now at outputPath; nothing when there is none.
std::optional<PlacedOutput> PlacedOutputAt(const std::string& outputPath);

// How a file's run ended, as the steps after it see it.
enum class RunEnd {
    Ran,          // the batch goes on: the file's own steps follow
    Stopped,      // the run was stopped inside the file: no output, its source stays
    BatchStopped, // the batch stopped after the run: a complete output stands (and is counted), the source stays
};

// The wiring every batch of files shares: its workers, its progress (side by side the batch's
// share from the workers' notes, one worker each file's own), the start of each file and the end
// of each run. The steps before and after stay the command's own.
class BatchRun {
public:
    BatchRun(BatchUi& ui, const BatchSettings& settings, const std::vector<std::string>& paths);

    // Step before: the batch takes up file index. False when the person asked to stop meanwhile
    // (asked between files only when one worker runs them).
    bool start(std::size_t index);
    // Step before: file index goes to a worker.
    void begin(std::size_t index);
    // Worker: runs operation with file index's progress function, and with buffers that the
    // batch's runs share (RunBuffers.h); stopped tells afterwards whether the run was stopped
    // inside the file.
    bool runFile(std::size_t index, const std::atomic<bool>& stop,
                 const std::function<bool(const BlockProgress&)>& operation, bool& stopped);
    // Step after: file index's run ended; a complete output of a stopped batch is counted in tally.
    RunEnd end(std::size_t index, bool stopping, bool stopped, bool ok, const std::string& outputPath,
               BatchTally& tally);
    // True when output is one of the batch's files, which an item may still read.
    bool writesOverAnInput(const std::string& output) const;
    // Step before: file index is to write output. False when an earlier file of the batch writes
    // the same name in the same folder (as "a.qmk" and "a.QMK" both decrypt to "~a"): the later
    // output would replace the earlier one, whose source may be gone by then.
    bool claimOutput(std::size_t index, const std::string& output);
    // Step after: deletes file index's source through DeleteSourceOrExplain, once the output its
    // run put in place is found unchanged there.
    void deleteSource(std::size_t index);
    // Runs the batch's items through steps (its idle is the progress); false when it was stopped.
    bool run(PipelineSteps& steps);

private:
    BatchUi& m_ui;
    const std::vector<std::string>& m_paths;
    unsigned m_workers;
    std::optional<BatchProgress> m_shared;
    std::vector<std::string> m_outputs;                // as claimed, "" for none
    std::vector<std::optional<PlacedOutput>> m_placed; // each written by its own run only
    // The buffers of the files' runs, one set a worker at most, kept for the batch.
    std::mutex m_buffersMutex;
    std::vector<std::unique_ptr<RunBuffers>> m_freeBuffers;
};

// The question whether the sources of count files are to be deleted, asked only when the setting
// is on; true when they are.
bool AskDeleteSources(const BatchSettings& settings, BatchUi& ui, std::size_t count);

// A file failed: asks whether to go on with the next one; true for yes. A source that is no
// regular file (a folder, device, pipe or socket) is named as such in the question.
bool ContinueAfterFailure(BatchUi& ui, const std::string& inputPath);

// A file's work broke off with cause (it threw): it counts as failed, and the person learns why.
void ReportThrown(BatchUi& ui, const std::string& inputPath, const std::string& cause, BatchTally& tally);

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
// the user told why (overwriting it would reach data under other names); so is a source whose
// output is no longer placed (replaced, changed in size or gone since its run ended, or never
// seen in place); any other goes through DeleteSourceAfter.
void DeleteSourceOrExplain(BatchUi& ui, const std::string& outputPath, const std::optional<PlacedOutput>& placed,
                           const std::string& inputPath);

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
