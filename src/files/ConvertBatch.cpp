#include "files/ConvertBatch.h"

#include "armor/Ascii6File.h"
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
        return ui.chooseFiles(ui.text(BatchText::EncodeAscii6Title, {}), kAllFiles);
    return ui.chooseFiles(ui.text(BatchText::DecodeAscii6Title, {}),
                          {BatchText::Ascii6FilesDescription, settings.AsciiSuffix});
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

// The files in turn; false when the user stopped the batch in the progress window.
bool convertFiles(ConvertDirection direction, const BatchSettings& settings, const std::vector<std::string>& paths,
                  bool deleteSources, BatchUi& ui, BatchTally& tally)
{
    const BatchText fileText =
        direction == ConvertDirection::ToAscii6 ? BatchText::EncodingFile : BatchText::DecodingFile;
    for (const std::string& input : paths) {
        const std::optional<std::string> output = outputPathFor(direction, settings, input);
        ui.progressSetText(ui.text(fileText, input));
        if (ui.progressPump())
            return false;
        FileProgress progress(ui);
        // An output that would be the input itself or a key file, and a source that is no regular
        // file, are refused before anything is opened.
        const bool ok = IsSeparateOutput(input, output, settings.keyPaths) && !IsIrregularSource(input) &&
                        convert(direction, input, *output, progress.function());
        // A stopped file left no output; its source stays.
        if (progress.stopped()) {
            tally.stopped(input, 0);
            return false;
        }
        if (!ok) {
            if (!ContinueAfterFailure(ui, input))
                break;
            continue;
        }
        tally.written(*output);
        if (deleteSources)
            DeleteSourceOrExplain(ui, *output, input);
    }
    return true;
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
    ui.progressOpen(ui.text(
        direction == ConvertDirection::ToAscii6 ? BatchText::EncodeAscii6Title : BatchText::DecodeAscii6Title, {}));
    ui.beginWaitCursor();
    BatchTally tally;
    const bool completed = convertFiles(direction, settings, *paths, deleteSources, ui, tally);
    ui.endWaitCursor();
    ui.progressClose();
    ui.setStatus(ui.text(completed ? BatchText::Ready : BatchText::OperationCancelled, {}));
    ui.showSummary(tally.summary());
}

} // namespace qm
