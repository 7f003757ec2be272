#include "files/ConvertBatch.h"

#include "armor/Ascii6File.h"
#include "files/BatchSteps.h"
#include "files/OutputNaming.h"

#include <string>
#include <vector>

namespace qm {

namespace {

std::optional<std::vector<std::string>> chooseFiles(ConvertDirection direction, const BatchSettings& settings,
                                                    BatchUi& ui)
{
    if (direction == ConvertDirection::ToAscii6)
        return ui.chooseFiles(ui.text(BatchText::EncodeAscii6Title, {}), kAllFilesFilter, kAllFilesMask);
    return ui.chooseFiles(ui.text(BatchText::DecodeAscii6Title, {}),
                          MakeSuffixFilter(ui.text(BatchText::Ascii6FilesDescription, {}), settings.AsciiSuffix),
                          MakeSuffixMask(settings.AsciiSuffix));
}

std::optional<std::string> outputPathFor(ConvertDirection direction, const BatchSettings& settings,
                                         const std::string& input)
{
    if (direction == ConvertDirection::ToAscii6)
        return AppendSuffix(input, settings.AsciiSuffix);
    return MakeDecodedName(input, settings.DecodePrefix, settings.AsciiSuffix);
}

bool convert(ConvertDirection direction, const std::string& input, const std::string& output)
{
    return direction == ConvertDirection::ToAscii6 ? Ascii6EncodeFile(input, output) : Ascii6DecodeFile(input, output);
}

} // namespace

void RunConvertBatch(ConvertDirection direction, const BatchSettings& settings, BatchUi& ui)
{
    const std::optional<std::vector<std::string>> paths = chooseFiles(direction, settings, ui);
    if (!paths)
        return;
    const bool deleteSources = AskDeleteSources(settings, ui);
    ui.beginWaitCursor();
    for (const std::string& input : *paths) {
        const std::optional<std::string> output = outputPathFor(direction, settings, input);
        // An output that would be the input itself or a key file is refused before anything is opened.
        if (!IsSeparateOutput(input, output, settings.keyPaths) || !convert(direction, input, *output)) {
            if (!ContinueAfterFailure(ui, input))
                break;
            continue;
        }
        if (deleteSources)
            DeleteSourceAfter(*output, input);
    }
    ui.endWaitCursor();
}

} // namespace qm
