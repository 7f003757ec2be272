#pragma once
// A batch knows its files as files: the same file named twice (by another path, a link or
// another spelling) is taken once, since two items reading and deleting one source could lose it.

#include <string>
#include <vector>

namespace qm {

struct RepeatedFile {
    std::string path;  // as named the second time
    std::string first; // as named first
};

struct BatchFiles {
    std::vector<std::string> paths; // each file once, in the order first named
    std::vector<RepeatedFile> repeated;
};

// The files at paths compared by identity (device and inode); paths that name no file that can
// be seen are compared as text.
BatchFiles DistinctFiles(const std::vector<std::string>& paths);

} // namespace qm
