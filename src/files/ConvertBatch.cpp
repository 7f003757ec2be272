#include "files/ConvertBatch.h"

#include "armor/Ascii6File.h"
#include "files/BatchPipeline.h"
#include "files/BatchProgress.h"
#include "files/BatchSteps.h"
#include "files/FileProgress.h"
#include "files/NamingSettings.h"
#include "files/OutputNaming.h"

#include <string>
#include <vector>

namespace qm {

namespace {

std::optional<std::vector<std::string>> chooseFiles(ConvertDirection direction, const BatchSettings& settings,
                                                    BatchUi& ui)
{
    if (direction == ConvertDirection::ToAscii6)
        return ui.chooseFiles(ui.text(Str::EncodeAscii6Title, {}), kAllFiles);
    return ui.chooseFiles(ui.text(Str::DecodeAscii6Title, {}), {Str::Ascii6FilesDescription, settings.AsciiSuffix});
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
    bool stopped = false; // its work was stopped inside the file
};

// The files, on as many workers as the settings ask for; false when the user stopped the batch
// in the progress window.
bool convertFiles(ConvertDirection direction, const BatchSettings& settings, const std::vector<std::string>& paths,
                  bool deleteSources, BatchUi& ui, BatchTally& tally)
{
    const Str fileText = direction == ConvertDirection::ToAscii6 ? Str::EncodingFile : Str::DecodingFile;
    const unsigned workers = BatchWorkerCount(BatchJobs(settings), paths.size());
    std::vector<ConvertItem> items(paths.size());
    // Side by side, the batch's progress is shown from the workers' notes; one worker shows each
    // file's own, as ever.
    std::optional<BatchProgress> shared;
    if (workers > 1)
        shared.emplace(ui, fileText, FileSizes(paths));
    bool cancelled = false;
    bool declined = false;

    PipelineSteps steps;
    steps.before = [&](std::size_t index, PipelineWork& work) {
        const std::string& input = paths[index];
        ConvertItem& item = items[index];
        item.output = outputPathFor(direction, settings, input);
        if (!TurnToFile(ui, shared.has_value(), fileText, index, input)) {
            cancelled = true;
            return ItemStart::End;
        }
        // An output that would be the input itself or a key file, and a source that is no regular
        // file, are refused before anything is opened.
        if (!IsSeparateOutput(input, item.output, settings.keyPaths) || IsIrregularSource(input))
            return ItemStart::Skip;
        if (shared)
            shared->begin(index, input);
        work = [&, index](const std::atomic<bool>& stop) {
            ConvertItem& mine = items[index];
            if (shared) {
                mine.ok = convert(direction, paths[index], *mine.output, shared->function(index, stop));
                mine.stopped = !mine.ok && stop.load();
            } else {
                FileProgress progress(ui);
                mine.ok = convert(direction, paths[index], *mine.output, progress.function());
                mine.stopped = progress.stopped();
            }
            return mine.ok ? WorkEnd::Settled : WorkEnd::NeedsDecision;
        };
        return ItemStart::Run;
    };
    steps.after = [&](std::size_t index, bool stopping) {
        const std::string& input = paths[index];
        const ConvertItem& item = items[index];
        switch (EndRun(ui, shared ? &*shared : nullptr, index, input, stopping, item.stopped, item.ok,
                       item.output.value_or(std::string()), tally)) {
        case RunEnd::Stopped:
            tally.stopped(input, 0);
            cancelled = true;
            return false;
        case RunEnd::BatchStopped:
            return false;
        case RunEnd::Ran:
            break;
        }
        if (!item.ok) {
            // "No" ends the batch as it stands, which is no cancellation.
            declined = !ContinueAfterFailure(ui, input);
            return !declined;
        }
        tally.written(*item.output);
        if (deleteSources)
            DeleteSourceOrExplain(ui, *item.output, input);
        return true;
    };
    if (shared)
        steps.idle = [&] { return shared->show(); };
    const bool finished = RunBatchPipeline(paths.size(), workers, steps);
    return !cancelled && (finished || declined);
}

} // namespace

void RunConvertBatch(ConvertDirection direction, const BatchSettings& settings, BatchUi& ui)
{
    if (RefuseNamingWithSeparator(settings, ui))
        return;
    const std::optional<std::vector<std::string>> paths = chooseFiles(direction, settings, ui);
    if (!paths)
        return;
    const bool deleteSources = AskDeleteSources(settings, ui);
    ui.progressOpen(
        ui.text(direction == ConvertDirection::ToAscii6 ? Str::EncodeAscii6Title : Str::DecodeAscii6Title, {}));
    ui.beginWaitCursor();
    BatchTally tally;
    const bool completed = convertFiles(direction, settings, *paths, deleteSources, ui, tally);
    ui.endWaitCursor();
    ui.progressClose();
    ui.setStatus(ui.text(completed ? Str::Ready : Str::OperationCancelled, {}));
    ui.showSummary(tally.summary());
}

} // namespace qm
