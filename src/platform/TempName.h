#pragma once
// Names for temporary files, each created at once (exclusively, owner-only) so no one can take it.

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// Creates an empty file named prefix plus a number from a process-wide running count, in the first
// usable directory of: TMP, TMPDIR, the root directory, the current directory (each only when it is
// an existing directory). A directory is skipped when no file can be made in it or the path would
// exceed kMaxPath characters. Returns the file's full path, or nothing when no directory could take it.
std::optional<std::string> MakeTempName(std::string_view prefix);

} // namespace qm
