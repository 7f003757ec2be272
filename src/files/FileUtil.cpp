#include "files/FileUtil.h"

#include "platform/BinaryFile.h"
#include "platform/FileKind.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

constexpr std::size_t kOverwriteBlock = 8192;
constexpr std::uint8_t kOverwritePattern = 0x55;

// Only regular files are measured or overwritten: a pipe would block the open, a device would be
// written through.
bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// One pass of 0x55 over the whole file, forced to the disk: without that the pages could be
// dropped unwritten when the file is removed, and the old data would stay on the disk.
bool overwrite(const std::string& path)
{
    if (!isRegularFile(path))
        return false;
    BinaryFile file;
    if (!file.open(path, BinaryFile::Mode::Update))
        return false;
    const std::int64_t length = file.size();
    if (length < 0)
        return false;
    const std::vector<std::uint8_t> block(kOverwriteBlock, kOverwritePattern);
    for (std::int64_t done = 0; done < length;) {
        const auto size = static_cast<std::size_t>(std::min<std::int64_t>(kOverwriteBlock, length - done));
        if (file.write(block.data(), size) != size)
            return false;
        done += static_cast<std::int64_t>(size);
    }
    return file.sync() && file.close();
}

} // namespace

std::int64_t FileSize(const std::string& path, std::int32_t* writable)
{
    if (writable)
        *writable = 0;
    if (!isRegularFile(path))
        return 0;
    BinaryFile file;
    if (!file.open(path, BinaryFile::Mode::Read))
        return 0;
    const std::int64_t length = file.size();
    file.close();
    if (writable)
        *writable = BinaryFile(path, BinaryFile::Mode::Update).isOpen() ? 1 : 0;
    return std::max<std::int64_t>(length, 0);
}

bool SecureDelete(const std::string& path, bool overwriteFirst)
{
    // A file that could not be wiped is kept: removing it would hide data that is still on the disk.
    // Nor is a link or a file with other names wiped: that would destroy data under those names
    // (the link's target stays in place), while the data would remain readable through them.
    if (overwriteFirst && (SharingOf(path) != SharedFile::No || !overwrite(path)))
        return false;
    return ::unlink(path.c_str()) == 0; // files only, never a directory
}

} // namespace qm
