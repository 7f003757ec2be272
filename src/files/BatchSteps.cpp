/*
 * Holds the wiring the batch commands share around RunBatchPipeline. BatchRun sets the worker
 * count; with more than one worker, a shared BatchProgress is fed by the workers and shown from
 * idle, and with one, each file gets its own FileProgress on the calling thread. Outputs are
 * claimed in start order, and runFile notes the placed output's identity and size right after a
 * successful run. deleteSource then removes a source only while that exact output is still there,
 * flushed to disk first. The free functions are the prompts, reports and checks both commands use.
 */
#include "files/BatchSteps.h"

#include "files/FileProgress.h"
#include "files/FileUtil.h"
#include "platform/BinaryFile.h"
#include "platform/FileIdentity.h"
#include "platform/FileKind.h"
#include "platform/SafeOutput.h"

#include <algorithm>
#include <filesystem>

namespace qm {

namespace {

// Two outputs take one place when they have one name in one folder (compared as a folder, so
// another spelling or a link to it is the same).
bool SamePlace(const std::string& a, const std::string& b)
{
    // Names are compared as exact strings, so two names that differ only in case are two places
    // here; only the folders are compared as files.
    return a == b || (std::filesystem::path(a).filename() == std::filesystem::path(b).filename() &&
                      SameFile(DirectoryOf(a), DirectoryOf(b)));
}

} // namespace

std::optional<PlacedOutput> PlacedOutputAt(const std::string& outputPath)
{
    const std::optional<FileId> id = IdentifyFile(outputPath);
    const std::int64_t size = FileSize(outputPath);
    // All three must hold: an identity, a size of 0 or more, and a regular file. A folder or a
    // missing file gives nothing, which later keeps the source.
    if (!id || size < 0 || KindOf(outputPath) != FileKind::Regular)
        return std::nullopt;
    return PlacedOutput{*id, size};
}

BatchRun::BatchRun(BatchUi& ui, const BatchSettings& settings, const std::vector<std::string>& paths)
    : m_ui(ui), m_paths(paths), m_workers(BatchWorkerCount(BatchJobs(settings), paths.size())), m_outputs(paths.size()),
      m_placed(paths.size())
{
    // m_shared exists only when runs go side by side; the other methods test it to tell that case
    // from the plain loop.
    if (m_workers > 1)
        m_shared.emplace(ui, FileSizes(paths));
}

bool BatchRun::start(std::size_t index)
{
    m_ui.fileStarted(index, m_paths[index]);
    // Side by side, the person's stop arrives through idle and show, so it is not asked here.
    return m_shared || !m_ui.stopRequested();
}

void BatchRun::begin(std::size_t index)
{
    if (m_shared)
        m_shared->begin(index, m_paths[index]);
}

bool BatchRun::runFile(std::size_t index, const std::atomic<bool>& stop,
                       const std::function<bool(const BlockProgress&)>& operation, bool& stopped)
{
    std::unique_ptr<RunBuffers> buffers;
    {
        const std::lock_guard lock(m_buffersMutex);
        // Reuses a free set if there is one, so the pool grows only to the number of runs that
        // were in work at once.
        if (!m_freeBuffers.empty()) {
            buffers = std::move(m_freeBuffers.back());
            m_freeBuffers.pop_back();
        }
    }
    if (!buffers)
        buffers = std::make_unique<RunBuffers>();
    // Its destructor puts the set back on every way out, a throwing operation included.
    struct GiveBack {
        BatchRun& run;
        std::unique_ptr<RunBuffers>& buffers;
        ~GiveBack()
        {
            const std::lock_guard lock(run.m_buffersMutex);
            run.m_freeBuffers.push_back(std::move(buffers));
        }
    } giveBack{*this, buffers};
    // Declared after giveBack, so it ends before the set goes back to the pool.
    const RunBuffers::Use use(*buffers);
    bool ok = false;
    if (m_shared) {
        ok = operation(m_shared->function(index, stop));
        // A failure counts as stopped only when stop was set; without it, the failure is the
        // file's own.
        stopped = !ok && stop.load();
    } else {
        FileProgress progress(m_ui, m_paths[index]);
        ok = operation(progress.function());
        stopped = progress.stopped();
    }
    // What the run just put in place, seen before anything else may touch it.
    if (ok && !m_outputs[index].empty())
        m_placed[index] = PlacedOutputAt(m_outputs[index]);
    return ok;
}

RunEnd BatchRun::end(std::size_t index, bool stopping, bool stopped, bool ok, const std::string& outputPath,
                     BatchTally& tally)
{
    if (m_shared)
        m_shared->end(index);
    // Done when neither stop applied; otherwise LeftAsIs for a complete output and Stopped for a
    // broken one. With stopping true, stopped false and ok true this gives LeftAsIs, and the
    // output is counted below.
    m_ui.fileEnded(index, !stopping && !stopped ? FileEnd::Done : ok ? FileEnd::LeftAsIs : FileEnd::Stopped);
    // A run stopped inside its file returns before the tally, so here only a complete output of a
    // stopping batch is counted.
    if (stopped)
        return RunEnd::Stopped;
    if (!stopping)
        return RunEnd::Ran;
    if (ok)
        tally.written(outputPath);
    return RunEnd::BatchStopped;
}

bool BatchRun::writesOverAnInput(const std::string& output) const
{
    return IsAnyOfFiles(output, m_paths);
}

bool BatchRun::claimOutput(std::size_t index, const std::string& output)
{
    // Earlier files' claims are checked against this one; entries stay "" until claimed, and an
    // empty entry never refuses.
    for (const std::string& claimed : m_outputs)
        if (!claimed.empty() && SamePlace(claimed, output))
            return false;
    m_outputs[index] = output;
    return true;
}

void BatchRun::deleteSource(std::size_t index)
{
    // m_placed[index] stays empty when the run failed or its output was not claimed, and then the
    // source is kept.
    DeleteSourceOrExplain(m_ui, m_outputs[index], m_placed[index], m_paths[index]);
}

bool BatchRun::run(PipelineSteps& steps)
{
    // idle is set only side by side; with one worker the pipeline never calls it.
    if (m_shared)
        steps.idle = [this] { return m_shared->show(); };
    return RunBatchPipeline(m_paths.size(), m_workers, steps);
}

namespace {

bool flushToDisk(const std::string& path)
{
    BinaryFile file(path, BinaryFile::Mode::Read);
    // Each step runs only after the one before succeeded, so any failure returns false and the
    // source stays.
    return file.isOpen() && file.sync() && file.close() && SyncDirectory(DirectoryOf(path));
}

} // namespace

bool AskDeleteSources(const BatchSettings& settings, BatchUi& ui, std::size_t count)
{
    // With the setting off, the person is never asked.
    return settings.DeleteafterOperation && ui.askDeleteSources(count);
}

bool ContinueAfterFailure(BatchUi& ui, const std::string& inputPath)
{
    const Str failure = IsIrregularSource(inputPath) ? Str::NotRegularFile : Str::ContinueAfterError;
    return ui.continueAfterFailure(inputPath, {failure, inputPath});
}

void ReportThrown(BatchUi& ui, const std::string& inputPath, const std::string& cause, BatchTally& tally)
{
    tally.failed();
    ui.reportFailure(inputPath, {Str::WorkBrokeOff, inputPath + ": " + cause});
}

bool IsIrregularSource(const std::string& inputPath)
{
    const FileKind kind = KindOf(inputPath);
    // A missing source gives false, so only an existing file of another kind is refused.
    return kind != FileKind::Regular && kind != FileKind::Missing;
}

bool IsSeparateOutput(const std::string& inputPath, const std::optional<std::string>& outputPath,
                      const std::vector<std::string>& keyPaths)
{
    // An absent or empty output is never separate; otherwise it must be another file than the
    // input and than each key file.
    return outputPath && !outputPath->empty() && !SameFile(inputPath, *outputPath) &&
           !IsAnyOfFiles(*outputPath, keyPaths);
}

unsigned BatchJobs(const BatchSettings& settings)
{
    // A negative Jobs becomes 0, which BatchWorkerCount takes as one worker per core.
    return static_cast<unsigned>(std::max<std::int32_t>(settings.Jobs, 0));
}

std::vector<std::int64_t> FileSizes(const std::vector<std::string>& paths)
{
    std::vector<std::int64_t> sizes;
    sizes.reserve(paths.size());
    for (const std::string& path : paths)
        sizes.push_back(std::max<std::int64_t>(FileSize(path), 0));
    return sizes;
}

bool DeleteSourceAfter(const std::string& outputPath, const std::string& inputPath)
{
    return flushToDisk(outputPath) && SecureDelete(inputPath, true);
}

void DeleteSourceOrExplain(BatchUi& ui, const std::string& outputPath, const std::optional<PlacedOutput>& placed,
                           const std::string& inputPath)
{
    // Links are checked first: they keep the source even when its output is still in place.
    switch (SharingOf(inputPath)) {
    case SharedFile::SymbolicLink:
        ui.reportWarning(inputPath, {Str::SourceIsLink, inputPath});
        return;
    case SharedFile::HardLinked:
        ui.reportWarning(inputPath, {Str::SourceHardLinked, inputPath});
        return;
    case SharedFile::No:
        break;
    }
    // The source goes only for the output its own run wrote: one replaced or changed since (by
    // another program, or a later file of the same name) does not hold its data.
    const std::optional<PlacedOutput> now = PlacedOutputAt(outputPath);
    // Identity and size must both match: an output placed at 4096 bytes that now holds 4000, or
    // another file under the same name, keeps the source.
    if (!placed || !now || !(now->id == placed->id) || now->size != placed->size) {
        ui.reportWarning(inputPath, {Str::OutputNotInPlace, inputPath});
        return;
    }
    DeleteSourceAfter(outputPath, inputPath);
}

} // namespace qm
