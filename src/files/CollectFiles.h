#pragma once
// Turns a dropped or chosen path into list entries: a file gives one entry, a folder one entry per
// matching file in it and, when asked, in all its subfolders.

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// The two settings that steer the search of a folder; the user may change them before a search.
struct FileCollectionOptions {
    std::string mask = "*.*";        // wildcard pattern for file names; "*.*" matches every name
    std::int32_t includeSubDirs = 1; // 1: walk the subfolders too
};

// Asks the user before a folder is searched.
class FileCollectionUi {
public:
    virtual ~FileCollectionUi() = default;
    // Lets the user adjust the options in place; false when the user cancelled.
    virtual bool confirmFolderSearch(FileCollectionOptions& options) = 0;
};

// True when the path names an existing directory (also through a link).
bool IsDirectory(const std::string& path);

// Appends entries to target and returns how many:
//   for a path that is not a folder: prefix + path + " (" + size + ")"
//   for a file found in a folder:    prefix + folder + "/" + name + " (" + size + ")"
// When ask is set and the path is a folder, ui is asked first; cancelling adds nothing. Names are
// taken in byte order, a folder's own files before those of its subfolders, depth first. Links
// back into a folder on the current walk are not followed, and joined paths longer than kMaxPath
// characters are skipped.
int CollectFiles(bool ask, std::vector<std::string>& target, const std::string& prefix, const std::string& path,
                 FileCollectionOptions& options, FileCollectionUi* ui);

} // namespace qm
