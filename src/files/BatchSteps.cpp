#include "files/BatchSteps.h"

#include "files/FileUtil.h"
#include "platform/BinaryFile.h"
#include "platform/FileIdentity.h"

#include <fcntl.h>
#include <unistd.h>

namespace qm {

namespace {

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file's name is durable only once its directory is synced as well.
bool syncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool flushToDisk(const std::string& path)
{
    BinaryFile file(path, BinaryFile::Mode::Read);
    return file.isOpen() && file.sync() && file.close() && syncDirectory(directoryOf(path));
}

} // namespace

bool AskDeleteSources(const BatchSettings& settings, BatchUi& ui)
{
    if (!settings.DeleteafterOperation)
        return false;
    return ui.askYesNo(ui.text(BatchText::DeleteSourcesQuestion, {}), ui.text(BatchText::DeleteCaption, {}),
                       BatchIcon::Question);
}

bool ContinueAfterFailure(BatchUi& ui, const std::string& inputPath)
{
    ui.beep();
    return ui.askYesNo(ui.text(BatchText::ContinueAfterError, inputPath), ui.text(BatchText::ErrorCaption, {}),
                       BatchIcon::Error);
}

bool IsSeparateOutput(const std::string& inputPath, const std::optional<std::string>& outputPath,
                      const std::vector<std::string>& keyPaths)
{
    return outputPath && !outputPath->empty() && !SameFile(inputPath, *outputPath) &&
           !IsAnyOfFiles(*outputPath, keyPaths);
}

bool DeleteSourceAfter(const std::string& outputPath, const std::string& inputPath)
{
    return flushToDisk(outputPath) && SecureDelete(inputPath, true);
}

} // namespace qm
