#include "files/BatchSteps.h"

#include "files/FileUtil.h"
#include "platform/BinaryFile.h"
#include "platform/FileIdentity.h"
#include "platform/FileKind.h"
#include "platform/SafeOutput.h"

#include <algorithm>

namespace qm {

bool TurnToFile(BatchUi& ui, bool sideBySide, Str fileText, std::size_t index, const std::string& inputPath)
{
    if (sideBySide) {
        ui.turnTo(index, inputPath, FileTurn::Steps);
        return true;
    }
    ui.progressSetText(ui.text(fileText, inputPath));
    return !ui.progressPump();
}

RunEnd EndRun(BatchUi& ui, BatchProgress* shared, std::size_t index, const std::string& inputPath, bool stopping,
              bool stopped, bool ok, const std::string& outputPath, BatchTally& tally)
{
    if (shared) {
        shared->end(index);
        ui.turnTo(index, inputPath,
                  !stopping && !stopped ? FileTurn::Steps
                  : ok                  ? FileTurn::LeftAsIs
                                        : FileTurn::Stopped);
    }
    if (stopped)
        return RunEnd::Stopped;
    if (!stopping)
        return RunEnd::Ran;
    if (ok)
        tally.written(outputPath);
    return RunEnd::BatchStopped;
}

namespace {

bool flushToDisk(const std::string& path)
{
    BinaryFile file(path, BinaryFile::Mode::Read);
    return file.isOpen() && file.sync() && file.close() && SyncDirectory(DirectoryOf(path));
}

} // namespace

bool AskDeleteSources(const BatchSettings& settings, BatchUi& ui)
{
    if (!settings.DeleteafterOperation)
        return false;
    return ui.askYesNo(ui.text(Str::DeleteSourcesQuestion, {}), ui.text(Str::DeleteCaption, {}), MessageIcon::Question);
}

bool ContinueAfterFailure(BatchUi& ui, const std::string& inputPath)
{
    ui.beep();
    const Str question = IsIrregularSource(inputPath) ? Str::NotRegularFile : Str::ContinueAfterError;
    return ui.askYesNo(ui.text(question, inputPath), ui.text(Str::ErrorCaption, {}), MessageIcon::Error);
}

bool IsIrregularSource(const std::string& inputPath)
{
    const FileKind kind = KindOf(inputPath);
    return kind != FileKind::Regular && kind != FileKind::Missing;
}

bool IsSeparateOutput(const std::string& inputPath, const std::optional<std::string>& outputPath,
                      const std::vector<std::string>& keyPaths)
{
    return outputPath && !outputPath->empty() && !SameFile(inputPath, *outputPath) &&
           !IsAnyOfFiles(*outputPath, keyPaths);
}

unsigned BatchJobs(const BatchSettings& settings)
{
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

void DeleteSourceOrExplain(BatchUi& ui, const std::string& outputPath, const std::string& inputPath)
{
    switch (SharingOf(inputPath)) {
    case SharedFile::SymbolicLink:
        ui.showMessage(ui.text(Str::SourceIsLink, inputPath), ui.text(Str::DeleteCaption, {}), MessageIcon::Warning);
        return;
    case SharedFile::HardLinked:
        ui.showMessage(ui.text(Str::SourceHardLinked, inputPath), ui.text(Str::DeleteCaption, {}),
                       MessageIcon::Warning);
        return;
    case SharedFile::No:
        break;
    }
    DeleteSourceAfter(outputPath, inputPath);
}

} // namespace qm
