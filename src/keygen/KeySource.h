#pragma once
// Key source entries as the key sources list shows them:
//   "file: <path> (<size>)"                 bytes copied from a file
//   "rnd: <seed> <count> (<count>)"         bytes drawn from the generator (pseudo-random, not secret)
//   "sys: <count> (<count>)"                bytes from the kernel's cryptographic random generator
// The number in parentheses is an annotation (expected contribution), cut off before assembly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr std::string_view kFileSourcePrefix = "file: ";
inline constexpr std::string_view kSystemSourcePrefix = "sys: ";

struct KeySource {
    enum class Kind { File, Random, System };
    Kind kind = Kind::File;
    std::string path;       // file source
    std::uint32_t seed = 0; // pseudo-random run
    std::int32_t count = 0; // pseudo-random run or system random; 0 or less contributes nothing
};

// The entry without its annotation: cut at the last " (" (a path may itself contain " (").
std::string_view CutAnnotation(std::string_view entry);
std::vector<std::string> CutAnnotations(const std::vector<std::string>& entries);

// Reads an entry that has already been cut. An entry beginning with "sys: " is system random;
// otherwise the first character decides the kind: 'r' is a pseudo-random run, anything else a
// file. Empty for a run or system entry whose numbers cannot be read.
std::optional<KeySource> ParseKeySource(std::string_view entry);

// The path of the first file entry (already cut) that names the key file itself (the same file
// by device and inode, or the same path), or nothing. Copying a key into itself is never asked for
// knowingly, and creating it would first empty the very file it reads.
std::optional<std::string> SourceThatIsTheKey(const std::vector<std::string>& entries, const std::string& keyPath);

// Drops the file entries (with their annotations, as CollectFiles makes them) that name the key
// file itself: the files of a folder may include the key.
void DropKeyFile(std::vector<std::string>& entries, const std::string& keyPath);

// "rnd: <seed> <count> (<count>)"
std::string FormatRandomSource(std::uint32_t seed, std::uint32_t count);

// "sys: <count> (<count>)"
std::string FormatSystemSource(std::uint32_t count);

// True when at least one entry draws from the system random source.
bool HasSystemSource(const std::vector<std::string>& entries);

// The sum of the annotations of the entries: the number after the last "(" of each entry (its
// leading digits; none counts 0). This is the projected size shown beside the key path.
std::int64_t ProjectedKeySize(const std::vector<std::string>& entries);

} // namespace qm
