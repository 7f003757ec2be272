#include "platform/SafeOutput.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// A name component may hold at most 255 bytes; the suffix needs room beside the target's name.
constexpr std::size_t kMaxBaseInName = 200;
constexpr int kAttempts = 100;

std::atomic<unsigned> g_count{0};

std::string BaseOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The target's own name stays visible in the temporary's, so a leftover of a killed run can be
// told apart and cleaned up.
std::string TemporaryNameFor(const std::string& target, unsigned number)
{
    const std::string base = BaseOf(target).substr(0, kMaxBaseInName);
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    return folder + base + ".qmtmp-" + std::to_string(::getpid()) + "-" + std::to_string(number);
}

// Only a file or a link at the target's name is ever replaced: a device, pipe, socket or folder
// there is no earlier output, and renaming over it would destroy it (for root even a /dev node).
bool ReplaceableTarget(const std::string& target)
{
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}

} // namespace

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool SyncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool SafeOutput::open(const std::string& targetPath)
{
    discard();
    if (targetPath.empty() || targetPath.back() == '/' || !ReplaceableTarget(targetPath))
        return false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string candidate = TemporaryNameFor(targetPath, ++g_count);
        errno = 0;
        if (m_file.open(candidate, BinaryFile::Mode::CreateExclusive)) {
            m_target = targetPath;
            m_temporary = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool SafeOutput::commit()
{
    if (m_temporary.empty())
        return false;
    const bool written = m_file.sync() && m_file.close();
    if (!written || !ReplaceableTarget(m_target) || std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        discard();
        return false;
    }
    m_temporary.clear();
    return SyncDirectory(DirectoryOf(m_target));
}

void SafeOutput::discard()
{
    m_file.close();
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

bool WriteFileSafely(const std::string& path, const void* data, std::size_t size)
{
    SafeOutput output(path);
    if (!output.isOpen())
        return false;
    if (size > 0 && output.file().write(data, size) != size)
        return false;
    return output.commit();
}

} // namespace qm
