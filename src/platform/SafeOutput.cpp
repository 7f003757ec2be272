#include "platform/SafeOutput.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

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

// A name "BASE.qmtmp-PID-N" exactly: its BASE and PID. The mark is the last one in the name,
// since PID and N are digits only.
struct LeftoverName {
    std::string_view base;
    pid_t pid = 0;
};

std::optional<LeftoverName> ParseLeftover(std::string_view name)
{
    constexpr std::string_view kMark = ".qmtmp-";
    const std::size_t mark = name.rfind(kMark);
    if (mark == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = name.substr(mark + kMark.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 9 || dash + 1 == rest.size())
        return std::nullopt;
    const auto allDigits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!allDigits(rest.substr(0, dash)) || !allDigits(rest.substr(dash + 1)))
        return std::nullopt;
    return LeftoverName{name.substr(0, mark), static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))))};
}

bool ProcessRuns(pid_t pid)
{
    // EPERM: it runs, under another user.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// A batch writes many outputs into one folder: reading the whole folder for each of them made the
// cost grow with the square of the files (half the time of 3000 small files went to reading
// folders). One reading serves the outputs written there for a while; a run killed meanwhile
// leaves its temporaries to a later one.
constexpr auto kLeftoverScanReuse = std::chrono::seconds(30);

struct LeftoverScan {
    std::chrono::steady_clock::time_point at;
    std::map<std::string, std::vector<std::string>> byBase; // names of ended runs' temporaries
};

std::mutex g_scansLock;
std::map<std::string, LeftoverScan> g_scans; // by folder

LeftoverScan ScanForLeftovers(const std::string& folder)
{
    LeftoverScan scan;
    scan.at = std::chrono::steady_clock::now();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return scan;
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<LeftoverName> leftover = ParseLeftover(entry->d_name);
        // This process's own temporaries may be in use by another output right now.
        if (leftover && leftover->pid > 0 && leftover->pid != ::getpid() && !ProcessRuns(leftover->pid))
            scan.byBase[std::string(leftover->base)].emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return scan;
}

// The leftovers for base in folder, taken out of the folder's reading (made afresh when it is old).
std::vector<std::string> TakeLeftovers(const std::string& folder, const std::string& base)
{
    const std::lock_guard<std::mutex> hold(g_scansLock);
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(g_scans, [&](const auto& item) { return now - item.second.at > kLeftoverScanReuse; });
    auto scan = g_scans.find(folder);
    if (scan == g_scans.end())
        scan = g_scans.emplace(folder, ScanForLeftovers(folder)).first;
    std::vector<std::string> names;
    if (const auto found = scan->second.byBase.find(base); found != scan->second.byBase.end()) {
        names = std::move(found->second);
        scan->second.byBase.erase(found);
    }
    return names;
}

} // namespace

int RemoveLeftoverTemporaries(const std::string& targetPath)
{
    if (targetPath.empty() || targetPath.back() == '/')
        return 0;
    const std::string base = BaseOf(targetPath).substr(0, kMaxBaseInName);
    const std::string folder = DirectoryOf(targetPath);
    const std::string prefix = folder == "/" ? folder : folder + "/";
    int removed = 0;
    for (const std::string& name : TakeLeftovers(folder, base)) {
        // Its process number may have been given to a new run since the folder was read.
        if (ProcessRuns(ParseLeftover(name)->pid))
            continue;
        const std::string path = prefix + name;
        struct stat info {};
        // Only plain files of this user: never another user's file, never through a link.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        if (::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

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
    // A run killed while writing this output left its temporary behind; it would stay forever.
    RemoveLeftoverTemporaries(targetPath);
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
