#pragma once
// The user's record of pad positions: for every key file ever used, however it was reached (any
// working directory, link or spelling), the highest position ever reserved with it. Kept in the
// user's state folder, beside the lock that every program holds while it reserves pad.

#include "platform/FileIdentity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct PadRecordEntry {
    FileId id;
    std::uint64_t position = 0; // the highest pad position ever reserved
    std::string path;           // the canonical path when it was last reserved, for people to read
};

class PadRecord {
public:
    // The highest position on record for the file id names; 0 when it is unknown.
    std::uint64_t positionOf(const FileId& id) const;
    // Raises every entry of the file to position (never lowers one) and keeps path for display.
    void raise(const FileId& id, std::uint64_t position, const std::string& path);

    const std::vector<PadRecordEntry>& entries() const { return m_entries; }

    // The file's text, and back. Parsing fails on any line it does not understand: a record read
    // in part could hand out pad that the missing part had reserved.
    std::string text() const;
    static std::optional<PadRecord> parse(std::string_view text);

private:
    std::vector<PadRecordEntry> m_entries;
};

// The state folder of the program: $XDG_STATE_HOME/quillmark when that is an absolute path,
// else $HOME/.local/state/quillmark (the home folder of the user's account when HOME is unset).
// Empty when neither can be found.
std::string PadRecordFolder();
inline constexpr char kPadRecordName[] = "key-positions";
inline constexpr char kPadLockName[] = "key-positions.lock";

// Creates the folder (and missing parents) owner-only; true when it exists afterwards.
bool MakePrivateFolder(const std::string& folder);

enum class RecordLoad { Loaded, Missing, Damaged };

// Reads the record at path; a missing file is an empty record.
RecordLoad LoadPadRecord(const std::string& path, PadRecord& record);

// Writes the record atomically, owner-only, and flushed to the disk before it returns true.
bool SavePadRecord(const std::string& path, const PadRecord& record);

} // namespace qm
