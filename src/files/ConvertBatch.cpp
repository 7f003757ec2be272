#include "files/ConvertBatch.h"

#include "armor/Ascii6File.h"
#include "files/BatchFiles.h"
#include "files/BatchPipeline.h"
#include "files/BatchSteps.h"
#include "files/NamingSettings.h"
#include "files/OutputNaming.h"

#include <string>
#include <vector>

namespace qm {

namespace {

BatchKind kindOf(ConvertDirection direction)
{
    return direction == ConvertDirection::ToAscii6 ? BatchKind::Encode : BatchKind::Decode;
}

std::optional<std::vector<std::string>> chooseFiles(ConvertDirection direction, const BatchSettings& settings,
                                                    BatchUi& ui)
{
    if (direction == ConvertDirection::ToAscii6)
        return ui.chooseFiles(kindOf(direction), kAllFiles);
    return ui.chooseFiles(kindOf(direction), {Str::Ascii6FilesDescription, settings.AsciiSuffix});
}

std::optional<std::string> outputPathFor(ConvertDirection direction, const BatchSettings& settings,
                                         const std::string& input)
{
    if (direction == ConvertDirection::ToAscii6)
        return AppendSuffix(input, settings.AsciiSuffix);
    return MakeDecodedName(input, settings.DecodePrefix, settings.AsciiSuffix);
}

bool convert(ConvertDirection direction, const std::string& input, const std::string& output,
             const BlockProgress& progress)
{
    return direction == ConvertDirection::ToAscii6 ? Ascii6EncodeFile(input, output, progress)
                                                   : Ascii6DecodeFile(input, output, progress);
}

// What became of one file.
struct ConvertItem {
    std::optional<std::string> output;
    bool ok = false;
    bool stopped = false;              // its work was stopped inside the file
    std::optional<std::string> thrown; // its work broke off with this
};

// The files, on as many workers as the settings ask for; false when the user stopped the batch
// in the progress window.
bool convertFiles(ConvertDirection direction, const BatchSettings& settings, const std::vector<std::string>& paths,
                  bool deleteSources, BatchUi& ui, BatchTally& tally)
{
    std::vector<ConvertItem> items(paths.size());
    BatchRun run(ui, settings, paths);
    bool cancelled = false;
    bool declined = false;

    PipelineSteps steps;
    steps.before = [&](std::size_t index, PipelineWork& work) {
        const std::string& input = paths[index];
        ConvertItem& item = items[index];
        item.output = outputPathFor(direction, settings, input);
        if (!run.start(index)) {
            cancelled = true;
            return ItemStart::End;
        }
        // An output that would be the input itself or a key file, and a source that is no regular
        // file, are refused before anything is opened.
        // So is an output over another file of the batch, which an item may still read, and over
        // an earlier file's output.
        if (!IsSeparateOutput(input, item.output, settings.keyPaths) || IsIrregularSource(input) ||
            run.writesOverAnInput(*item.output) || !run.claimOutput(index, *item.output))
            return ItemStart::Skip;
        run.begin(index);
        work = [&, index](const std::atomic<bool>& stop) {
            ConvertItem& mine = items[index];
            mine.ok = run.runFile(
                index, stop,
                [&](const BlockProgress& progress) { return convert(direction, paths[index], *mine.output, progress); },
                mine.stopped);
            return mine.ok ? WorkEnd::Settled : WorkEnd::NeedsDecision;
        };
        return ItemStart::Run;
    };
    steps.thrown = [&](std::size_t index, const std::string& cause) { items[index].thrown = cause; };
    steps.after = [&](std::size_t index, bool stopping) {
        const std::string& input = paths[index];
        const ConvertItem& item = items[index];
        switch (run.end(index, stopping, item.stopped, item.ok, item.output.value_or(std::string()), tally)) {
        case RunEnd::Stopped:
            tally.stopped(input, 0);
            cancelled = true;
            return false;
        case RunEnd::BatchStopped:
            return false;
        case RunEnd::Ran:
            break;
        }
        if (item.thrown) {
            ReportThrown(ui, input, *item.thrown, tally);
            cancelled = true;
            return true;
        }
        if (!item.ok) {
            tally.failed();
            // "No" ends the batch as it stands, which is no cancellation.
            declined = !ContinueAfterFailure(ui, input);
            return !declined;
        }
        tally.written(*item.output);
        if (deleteSources)
            run.deleteSource(index);
        return true;
    };
    const bool finished = run.run(steps);
    return !cancelled && (finished || declined);
}

} // namespace

void RunConvertBatch(ConvertDirection direction, const BatchSettings& settings, BatchUi& ui)
{
    BatchTally tally(kindOf(direction));
    if (RefuseNamingWithSeparator(settings, ui))
        return;
    const std::optional<std::vector<std::string>> chosen = chooseFiles(direction, settings, ui);
    if (!chosen)
        return;
    // Each file once, told.
    const BatchFiles files = DistinctFiles(*chosen);
    tally.repeated(files.repeated);
    const std::vector<std::string>& paths = files.paths;
    const bool deleteSources = AskDeleteSources(settings, ui, paths.size());
    ui.batchStarted(kindOf(direction), paths.size(), BatchWorkerCount(BatchJobs(settings), paths.size()));
    tally.started();
    if (!convertFiles(direction, settings, paths, deleteSources, ui, tally))
        tally.cancelled();
    ui.batchDone(tally.summary());
}

} // namespace qm
