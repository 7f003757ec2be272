#pragma once
// Access to an INI profile file in the ordinary text form: "[Section]" lines followed by
// "key=value" lines. Sections and keys match without regard to ASCII case; lines the program
// does not touch (unknown keys, comments, blank lines, other sections) are kept as they are.
//
// The file is read once into memory; changes collect there and reach the disk in one atomic
// write with save(), so one settings save is one file write.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class IniFile {
public:
    // Reads the file at path. A missing or unreadable file gives an empty profile;
    // exists() tells whether it was read.
    explicit IniFile(std::string path);

    bool exists() const { return m_exists; }
    // True when a file is there but could not be read; save() then refuses to replace it.
    bool unreadable() const { return m_unreadable; }
    const std::string& path() const { return m_path; }

    // The value read as an integer the way the profile functions do: leading blanks, an
    // optional sign, then decimal digits, wrapping modulo 2^32 like an unsigned 32-bit value
    // ("-1" gives 4294967295, "abc" gives 0). Digits beyond 2^32 saturate at 4294967295 so
    // that a damaged value never reads as a small one. The default when the key is missing.
    std::uint32_t readInt(std::string_view section, std::string_view key, std::uint32_t defaultValue) const;

    // The value without surrounding blanks, cut to maxLength characters; the default
    // (also cut) when the key is missing.
    std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue,
                           std::size_t maxLength) const;

    bool hasKey(std::string_view section, std::string_view key) const;

    // Replaces the key's line in place, or appends the key to its section, creating the
    // section at the end of the file when it is missing. False, changing nothing, when section,
    // key or value hold a line break (which would forge lines).
    bool writeString(std::string_view section, std::string_view key, std::string_view value);

    // Removes the key's line (and any duplicate of it); nothing happens when it is missing.
    void deleteKey(std::string_view section, std::string_view key);

    // The whole file text as it would be written, with CR LF line ends.
    std::string text() const;

    // Writes text() atomically: a new file beside the old one (created exclusively), synced,
    // then renamed over the old one. On failure the old file is left intact and the temporary
    // file removed.
    bool save() const;

private:
    // Index of the section's header line, or -1.
    std::ptrdiff_t findSection(std::string_view section) const;
    // Index of the key's line inside the section starting at sectionLine, or -1.
    std::ptrdiff_t findKey(std::ptrdiff_t sectionLine, std::string_view key) const;
    // One past the section's last line.
    std::size_t sectionEnd(std::ptrdiff_t sectionLine) const;

    std::string m_path;
    std::vector<std::string> m_lines;
    bool m_exists = false;
    bool m_unreadable = false;
    bool m_byteOrderMark = false;
};

// Writes text to path atomically (temporary file beside it, fsync, rename). A symbolic link is
// followed, so the file it points to is replaced and the link stays.
bool WriteFileAtomically(const std::string& path, std::string_view text);

} // namespace qm
