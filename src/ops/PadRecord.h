#pragma once
// The user's record of pad use: for every key file ever used, however it was reached (any
// working directory, link or spelling), every range of it that served a message, in either
// direction, the position where the next encryption starts looking, and the half of a shared pad
// that this side encrypts in. Kept in the user's state folder, beside the lock that every program
// holds while it reserves or records pad.

#include "engine/CipherDigest.h"
#include "platform/FileIdentity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Which part of a key this side encrypts in. A pad shared by two people is split so that their
// encryptions can never meet; decryption reads anywhere, as the cipher data's header says.
enum class PadHalf { Whole, First, Second };

// How a recorded range of pad served. Erased: decrypted with ConsumeKey on, so the pad is gone.
enum class RangeUse { Encrypted, Decrypted, Erased };

struct PadRange {
    PadRange() = default;
    // A range is mostly written as {start, end} or {start, end, use}: the rest is optional.
    PadRange(std::uint64_t start_, std::uint64_t end_, RangeUse use_ = RangeUse::Encrypted,
             std::optional<std::uint64_t> digest_ = std::nullopt)
        : start(start_), end(end_), use(use_), digest(digest_)
    {
    }

    std::uint64_t start = 0;
    std::uint64_t end = 0; // one past the last byte
    RangeUse use = RangeUse::Encrypted;
    // Of an own encryption: CipherDigest of the cipher data it produced, so that one's own
    // message read back is told from another one on the same range.
    std::optional<std::uint64_t> digest;
};

struct PadRecordEntry {
    FileId id;
    std::uint64_t position = 0; // where the next encryption starts looking; never lowered
    PadHalf half = PadHalf::Whole;
    std::uint64_t middle = 0; // where the halves meet, fixed when a half was chosen (a key may grow later)
    std::vector<PadRange> ranges;
    std::string path; // the canonical path when it was last used, for people to read
};

class PadRecord {
public:
    // The highest position on record for the file id names; 0 when it is unknown.
    std::uint64_t positionOf(const FileId& id) const;
    // Raises every entry of the file to position (never lowers one) and keeps path for display.
    void raise(const FileId& id, std::uint64_t position, const std::string& path);

    // The entry of the file (the one with exactly this identity, else the first of the same
    // file); nothing when the file was never recorded.
    const PadRecordEntry* find(const FileId& id) const;
    // The entry of the file, created with path when there is none.
    PadRecordEntry& entry(const FileId& id, const std::string& path);

    const std::vector<PadRecordEntry>& entries() const { return m_entries; }

    // The file's text, and back. Parsing fails on any line it does not understand, and on a
    // record that does not end with its closing line: a record read in part, emptied or cut off
    // could hand out pad that the missing part had recorded. Records of earlier versions are
    // read when every line has exactly their shape; text() writes the current version.
    std::string text() const;
    static std::optional<PadRecord> parse(std::string_view text);

private:
    std::vector<PadRecordEntry> m_entries;
};

const char* PadHalfName(PadHalf half); // "whole", "first", "second"
std::optional<PadHalf> ParsePadHalf(std::string_view name);

// The state folder of the program: $XDG_STATE_HOME/quillmark when that is an absolute path,
// else $HOME/.local/state/quillmark (the home folder of the user's account when HOME is unset).
// Empty when neither can be found.
std::string PadRecordFolder();

// Puts the state folder at folder for as long as it lives, in place of the environment's: one
// person's record in a program that stands for several (the tests of orders between people).
class PadRecordFolderScope {
public:
    explicit PadRecordFolderScope(std::string folder);
    ~PadRecordFolderScope();
    PadRecordFolderScope(const PadRecordFolderScope&) = delete;
    PadRecordFolderScope& operator=(const PadRecordFolderScope&) = delete;

private:
    std::optional<std::string> m_previous;
};
inline constexpr char kPadRecordName[] = "key-positions";
inline constexpr char kPadLockName[] = "key-positions.lock";

// Creates the folder (and missing parents) owner-only; true when it exists afterwards.
bool MakePrivateFolder(const std::string& folder);

// True when the folder belongs to this user and nobody else may write in it: a record that
// others can replace could hand out spent pad.
bool IsTrustedFolder(const std::string& folder);

// True when path is missing, or a regular file (not a link) of this user that nobody else may
// write: anything else in the record's place (a folder, a pipe, another's file) is refused at
// once, never read.
bool IsTrustedRecordFile(const std::string& path);

enum class RecordLoad { Loaded, Missing, Damaged };

// Reads the record at path; a missing file is an empty record, an empty file a damaged one, and
// so is anything IsTrustedRecordFile refuses.
RecordLoad LoadPadRecord(const std::string& path, PadRecord& record);

// Writes the record atomically, owner-only, and flushed to the disk before it returns true.
bool SavePadRecord(const std::string& path, const PadRecord& record);

} // namespace qm
