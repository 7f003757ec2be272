/*
 * Keeps each file's first path in order and records later repeats against it.
 */
#include "files/BatchFiles.h"

#include "platform/FileIdentity.h"

#include <optional>

namespace qm {

BatchFiles DistinctFiles(const std::vector<std::string>& paths)
{
    BatchFiles files;
    std::vector<std::optional<FileId>> ids;
    for (const std::string& path : paths) {
        const std::optional<FileId> id = IdentifyFile(path);
        std::size_t seen = 0;
        // Two identified paths match by file id, two unidentified ones only by identical text, and
        // an identified path never matches an unidentified one.
        while (seen < files.paths.size() &&
               !(id && ids[seen] ? SameFileId(*id, *ids[seen]) : !id && !ids[seen] && path == files.paths[seen]))
            ++seen;
        if (seen < files.paths.size()) {
            files.repeated.push_back({path, files.paths[seen]});
            continue;
        }
        files.paths.push_back(path);
        ids.push_back(id);
    }
    return files;
}

} // namespace qm
