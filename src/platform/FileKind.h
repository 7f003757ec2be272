#pragma once
// What a path names, for refusing sources that are no regular file before anything is written.

#include <string>

namespace qm {

enum class FileKind { Missing, Regular, Directory, Fifo, Device, Socket, Other };

// The kind of what path names, following symbolic links; never opens it, so it cannot block.
FileKind KindOf(const std::string& path);

// A symbolic link itself, or a file with more than one name: overwriting it in place would reach
// data that is not only this name's.
enum class SharedFile { No, SymbolicLink, HardLinked };
SharedFile SharingOf(const std::string& path);

} // namespace qm
