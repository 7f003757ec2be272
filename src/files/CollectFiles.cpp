#include "files/CollectFiles.h"

#include "files/FileUtil.h"
#include "platform/PathLimit.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace qm {

namespace {

struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};

struct Walk {
    std::vector<std::string>& target;
    const std::string& prefix;
    const FileCollectionOptions& options;
    std::vector<FolderId> folders; // the folders on the current walk, outermost first
};

bool matchesMask(const std::string& mask, const std::string& name)
{
    // Backslashes are no escapes: masks are plain wildcard patterns.
    return mask == "*.*" || ::fnmatch(mask.c_str(), name.c_str(), FNM_NOESCAPE) == 0;
}

std::vector<std::string> listNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    // The listing order of the file system is arbitrary; sorted names make the key reproducible.
    std::sort(names.begin(), names.end());
    return names;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + '/' + name;
}

std::string formatEntry(const std::string& prefix, const std::string& path, std::int64_t size)
{
    return prefix + path + " (" + std::to_string(size) + ')';
}

int collectFolder(Walk& walk, const std::string& folder)
{
    int count = 0;
    std::vector<std::pair<std::string, FolderId>> subfolders;
    for (const auto& name : listNames(folder)) {
        const std::string path = joinPath(folder, name);
        struct stat info {};
        if (path.size() > kMaxPath || ::stat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            subfolders.emplace_back(path, FolderId{info.st_dev, info.st_ino});
        } else if (S_ISREG(info.st_mode) && matchesMask(walk.options.mask, name)) {
            // Only regular files: a pipe or device in a folder would block or never end when read.
            walk.target.push_back(formatEntry(walk.prefix, path, info.st_size));
            ++count;
        }
    }
    if (walk.options.includeSubDirs == 0)
        return count;
    for (const auto& [path, id] : subfolders) {
        // A link back into a folder on the current walk would make the walk endless.
        if (std::find(walk.folders.begin(), walk.folders.end(), id) != walk.folders.end())
            continue;
        walk.folders.push_back(id);
        count += collectFolder(walk, path);
        walk.folders.pop_back();
    }
    return count;
}

} // namespace

bool IsDirectory(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int CollectFiles(bool ask, std::vector<std::string>& target, const std::string& prefix, const std::string& path,
                 FileCollectionOptions& options, FileCollectionUi* ui)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        target.push_back(formatEntry(prefix, path, FileSize(path)));
        return 1;
    }
    if (ask && ui && !ui->confirmFolderSearch(options))
        return 0;
    Walk walk{target, prefix, options, {FolderId{info.st_dev, info.st_ino}}};
    return collectFolder(walk, path);
}

} // namespace qm
