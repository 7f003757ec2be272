/*
 * Reads, writes and checks the on-disk record of key pad positions. A PadRecord holds one entry
 * per key file identity (device, inode, birth time) with its position, chosen half and recorded
 * ranges. text() writes the current version with a closing line that counts the entries, and
 * parse() reads all three versions but refuses a record that is empty, cut short or carries an
 * unknown header. raise and entry merge positions across entries that SameFileId matches, and only
 * ever raise them. The folder functions pick the state folder and check who owns it, and
 * LoadPadRecord and SavePadRecord check the file before reading it and restrict it after writing.
 */
#include "ops/PadRecord.h"

#include "app/IniFile.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// Version 3 marks erased ranges and digests of own encryptions; version 2 kept ranges and
// halves; version 1 (no number) one position a line, without a closing line.
constexpr std::string_view kHeader =
    "# Quillmark key positions 3: device inode birth position half ranges path. Never lower a position.";
// Older headers are only recognised when reading: text() always writes kHeader, so the first save
// after loading an older record upgrades it.
constexpr std::string_view kHeader2 =
    "# Quillmark key positions 2: device inode birth position half ranges path. Never lower a position.";
// Version 1 lines carry no half or ranges fields, and the record has no closing line.
constexpr std::string_view kHeader1 =
    "# Quillmark key positions: device inode birth position path. Never lower a position.";
// The last line, with the number of entries: a record emptied or cut after a whole line lacks it.
constexpr std::string_view kClosing = "# end ";

// A path holds any byte but the line end; backslash and line feed are escaped.
std::string EscapePath(std::string_view path)
{
    // Backslash is doubled first, so "a\nb" with a real line feed becomes a, backslash, n, b, and
    // UnescapePath turns it back unchanged.
    std::string out;
    for (const char c : path) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Any escape other than a doubled backslash or backslash-n, and a lone trailing backslash, gives
// nullopt, which makes ParseEntry refuse the whole line.
std::optional<std::string> UnescapePath(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        if (text[i] == '\\')
            out += '\\';
        else if (text[i] == 'n')
            out += '\n';
        else
            return std::nullopt;
    }
    return out;
}

// The next blank-separated field of line, consumed.
std::string_view TakeField(std::string_view& line)
{
    // Without a blank the field is the rest of the line and the line is left empty. The min calls
    // keep the npos from find from overflowing into remove_prefix.
    const std::size_t end = std::min(line.find(' '), line.size());
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(std::min(end + 1, line.size()));
    return field;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value)
{
    // The whole text must be a number: empty text, trailing characters, a sign on an unsigned type
    // or a value out of range all fail.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// "-" without a birth time, else "seconds.nanoseconds".
bool ParseBirth(std::string_view text, FileId& id)
{
    if (text == "-")
        return true;
    // "12.5" reads as 5 nanoseconds, and BirthText writes that value back as "12.000000005". A
    // nanosecond count of 1000000000 or more is refused.
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || !ParseNumber(text.substr(0, dot), id.birthSeconds) ||
        !ParseNumber(text.substr(dot + 1), id.birthNanoseconds) || id.birthNanoseconds >= 1000000000u)
        return false;
    id.hasBirth = true;
    return true;
}

// The digest is written as 16 hex digits, one per 4 of its 64 bits.
constexpr std::size_t kDigestDigits = 16;

// "e0-8192:0123456789abcdef,d8192-8300,c8300-8400" (version 3; version 2 knows only e and d,
// without digests), or "-" for none.
bool ParseRanges(std::string_view text, int version, std::vector<PadRange>& ranges)
{
    if (text == "-")
        return true;
    if (text.empty() || text.back() == ',')
        return false;
    // Erased ranges ('c') exist only from version 3 on.
    const std::string_view uses = version >= 3 ? "edc" : "ed";
    while (!text.empty()) {
        const std::size_t comma = std::min(text.find(','), text.size());
        std::string_view item = text.substr(0, comma);
        text.remove_prefix(std::min(comma + 1, text.size()));
        // Four characters is the shortest item possible, as in "e0-1".
        if (item.size() < 4 || uses.find(item[0]) == std::string_view::npos)
            return false;
        PadRange range;
        range.use = item[0] == 'e' ? RangeUse::Encrypted : item[0] == 'd' ? RangeUse::Decrypted : RangeUse::Erased;
        item.remove_prefix(1);
        if (const std::size_t colon = item.find(':'); colon != std::string_view::npos) {
            const std::string_view digits = item.substr(colon + 1);
            std::uint64_t digest = 0;
            // A digest is accepted only on an encrypted range in version 3, and only as exactly 16
            // lowercase hex digits. The explicit character check refuses uppercase digits, which
            // from_chars would accept.
            if (version < 3 || range.use != RangeUse::Encrypted || digits.size() != kDigestDigits ||
                digits.find_first_not_of("0123456789abcdef") != std::string_view::npos ||
                std::from_chars(digits.data(), digits.data() + digits.size(), digest, 16).ec != std::errc())
                return false;
            range.digest = digest;
            item = item.substr(0, colon);
        }
        const std::size_t dash = item.find('-');
        // Empty or reversed ranges are refused. "d8192-8300" gives a Decrypted range with start
        // 8192 and end 8300.
        if (dash == std::string_view::npos || !ParseNumber(item.substr(0, dash), range.start) ||
            !ParseNumber(item.substr(dash + 1), range.end) || range.end <= range.start)
            return false;
        ranges.push_back(range);
    }
    return true;
}

std::string RangesText(const std::vector<PadRange>& ranges)
{
    if (ranges.empty())
        return "-";
    std::string text;
    for (const PadRange& range : ranges) {
        if (!text.empty())
            text += ',';
        text += range.use == RangeUse::Encrypted ? 'e' : range.use == RangeUse::Decrypted ? 'd' : 'c';
        text += std::to_string(range.start) + "-" + std::to_string(range.end);
        if (range.digest) {
            char digits[kDigestDigits + 1] = {};
            // The digest is zero-padded and lowercase so that ParseRanges accepts it.
            std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(*range.digest));
            text += ":";
            text += digits;
        }
    }
    return text;
}

std::optional<PadRecordEntry> ParseEntry(std::string_view line, int version)
{
    // In version 1 the path follows straight after the position.
    const bool withRanges = version >= 2;
    PadRecordEntry entry;
    if (!ParseNumber(TakeField(line), entry.id.device) || !ParseNumber(TakeField(line), entry.id.inode) ||
        !ParseBirth(TakeField(line), entry.id) || !ParseNumber(TakeField(line), entry.position))
        return std::nullopt;
    if (withRanges) {
        // "whole", or "first:MIDDLE" / "second:MIDDLE"
        std::string_view halfText = TakeField(line);
        const std::size_t colon = halfText.find(':');
        const std::optional<PadHalf> half = ParsePadHalf(halfText.substr(0, colon));
        // Whole must come without a colon, and first or second must come with one followed by a
        // middle number. "first" alone, or "whole:10", fails.
        if (!half || (*half == PadHalf::Whole) != (colon == std::string_view::npos) ||
            (colon != std::string_view::npos && !ParseNumber(halfText.substr(colon + 1), entry.middle)) ||
            !ParseRanges(TakeField(line), version, entry.ranges))
            return std::nullopt;
        entry.half = *half;
    }
    // The path is the rest of the line, so blanks inside it survive.
    std::optional<std::string> path = UnescapePath(line);
    if (!path)
        return std::nullopt;
    entry.path = std::move(*path);
    return entry;
}

std::string BirthText(const FileId& id)
{
    if (!id.hasBirth)
        return "-";
    std::string nanoseconds = std::to_string(id.birthNanoseconds);
    // Pads to nine digits: 5 nanoseconds becomes "000000005".
    nanoseconds.insert(0, 9 - std::min<std::size_t>(nanoseconds.size(), 9), '0');
    return std::to_string(id.birthSeconds) + "." + nanoseconds;
}

std::string HomeFolder()
{
    // HOME wins when it is set and not empty; otherwise the account database is asked. The result
    // is empty when neither helps.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
        return account->pw_dir;
    return {};
}

} // namespace

std::uint64_t PadRecord::positionOf(const FileId& id) const
{
    // The highest position among all entries for the file, or 0 when it has none.
    std::uint64_t position = 0;
    for (const PadRecordEntry& entry : m_entries)
        if (SameFileId(entry.id, id))
            position = std::max(position, entry.position);
    return position;
}

const PadRecordEntry* PadRecord::find(const FileId& id) const
{
    // An exact identity match wins; otherwise the first entry that SameFileId accepts is returned.
    const PadRecordEntry* found = nullptr;
    for (const PadRecordEntry& entry : m_entries) {
        if (entry.id == id)
            return &entry;
        if (!found && SameFileId(entry.id, id))
            found = &entry;
    }
    return found;
}

PadRecordEntry& PadRecord::entry(const FileId& id, const std::string& path)
{
    // Raising to 0 never lowers anything, but it guarantees an exact entry. The returned reference
    // is invalidated by the next entry added to m_entries.
    raise(id, 0, path);
    for (PadRecordEntry& entry : m_entries)
        if (entry.id == id)
            return entry;
    return m_entries.back(); // not reached: raise made an exact entry
}

void PadRecord::raise(const FileId& id, std::uint64_t position, const std::string& path)
{
    // Every matching entry is lifted, not just the exact one; only the exact one takes the new
    // path.
    bool exact = false;
    for (PadRecordEntry& entry : m_entries) {
        if (!SameFileId(entry.id, id))
            continue;
        entry.position = std::max(entry.position, position);
        if (entry.id == id) {
            exact = true;
            entry.path = path;
        }
    }
    // The same file under a new device number gets an entry of its own, so that it is found by
    // device and inode alone there too.
    if (!exact) {
        PadRecordEntry added;
        // The new entry copies the half, middle and ranges of the closest known entry, then takes
        // the highest position known for the file.
        if (const PadRecordEntry* known = find(id)) {
            added = *known;
        }
        added.id = id;
        added.position = std::max(position, positionOf(id));
        added.path = path;
        m_entries.push_back(std::move(added));
    }
}

std::string PadRecord::text() const
{
    // Entries keep their order; the closing count lets parse notice lines lost after a whole line.
    std::string text = std::string(kHeader) + "\n";
    for (const PadRecordEntry& entry : m_entries)
        text += std::to_string(entry.id.device) + " " + std::to_string(entry.id.inode) + " " + BirthText(entry.id) +
                " " + std::to_string(entry.position) + " " + PadHalfName(entry.half) +
                (entry.half == PadHalf::Whole ? std::string() : ":" + std::to_string(entry.middle)) + " " +
                RangesText(entry.ranges) + " " + EscapePath(entry.path) + "\n";
    return text + std::string(kClosing) + std::to_string(m_entries.size()) + "\n";
}

std::optional<PadRecord> PadRecord::parse(std::string_view text)
{
    // An existing record is never empty: it was emptied by something other than this program.
    if (text.empty())
        return std::nullopt;
    // The header names the version exactly; a record whose header was changed or lost is damaged,
    // never taken for another version.
    const std::string_view header = text.substr(0, text.find('\n'));
    // The header must match one version exactly.
    const int version = header == kHeader ? 3 : header == kHeader2 ? 2 : header == kHeader1 ? 1 : 0;
    // A header with no line end after it counts as a cut record.
    if (version == 0 || header.size() == text.size())
        return std::nullopt;
    text.remove_prefix(header.size() + 1);
    const bool withRanges = version >= 2;
    bool closed = false;
    PadRecord record;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // A last line without its line end was cut short by something other than this program.
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (closed)
            return std::nullopt; // nothing may follow the closing line
        // A closing line is recognised only in version 2 and later; in version 1 the same text
        // fails as an entry.
        if (withRanges && line.substr(0, kClosing.size()) == kClosing) {
            std::size_t count = 0;
            if (!ParseNumber(line.substr(kClosing.size()), count) || count != record.m_entries.size())
                return std::nullopt;
            closed = true;
            continue;
        }
        std::optional<PadRecordEntry> entry = ParseEntry(line, version);
        if (!entry)
            return std::nullopt;
        record.m_entries.push_back(std::move(*entry));
    }
    // Version 2 and later records without their closing line were cut short.
    if (withRanges && !closed)
        return std::nullopt;
    return record;
}

const char* PadHalfName(PadHalf half)
{
    switch (half) {
    case PadHalf::First:
        return "first";
    case PadHalf::Second:
        return "second";
    case PadHalf::Whole:
        break;
    }
    return "whole";
}

std::optional<PadHalf> ParsePadHalf(std::string_view name)
{
    // The inverse of PadHalfName; any other spelling gives nullopt.
    for (const PadHalf half : {PadHalf::Whole, PadHalf::First, PadHalf::Second})
        if (name == PadHalfName(half))
            return half;
    return std::nullopt;
}

namespace {

std::optional<std::string>& FolderInPlace()
{
    // The override is process-wide and shared by every PadRecordFolderScope.
    static std::optional<std::string> folder;
    return folder;
}

} // namespace

// Keeps the previous override and puts it back on destruction, so nested scopes unwind in order.
PadRecordFolderScope::PadRecordFolderScope(std::string folder) : m_previous(FolderInPlace())
{
    FolderInPlace() = std::move(folder);
}

PadRecordFolderScope::~PadRecordFolderScope()
{
    FolderInPlace() = std::move(m_previous);
}

std::string PadRecordFolder()
{
    // The order of choice is the scoped override, then XDG_STATE_HOME, then the home folder's
    // .local/state.
    if (FolderInPlace())
        return *FolderInPlace();
    // A relative XDG_STATE_HOME is ignored.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/quillmark";
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.local/state/quillmark";
}

bool MakePrivateFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    // Each ancestor is made with mode 0700, ignoring failures such as existing folders; only the
    // final stat decides success. Existing folders keep their mode.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    // stat follows symbolic links here; IsTrustedFolder uses lstat, so a link in place of the
    // folder is still refused there.
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsTrustedFolder(const std::string& folder)
{
    struct stat info {};
    // The folder must belong to the effective user, and neither group nor others may write in it.
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool IsTrustedRecordFile(const std::string& path)
{
    struct stat info {};
    // A missing file passes, so that the first save can create it; any other lstat failure fails.
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

RecordLoad LoadPadRecord(const std::string& path, PadRecord& record)
{
    // Reset first, so the caller sees an empty record on every failure.
    record = PadRecord{};
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? RecordLoad::Missing : RecordLoad::Damaged;
    if (!IsTrustedRecordFile(path))
        return RecordLoad::Damaged;
    // Opened without waiting and checked again as opened: whatever was put in its place between
    // the two looks is never read (a pipe would hold the lock for good).
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return RecordLoad::Damaged;
    struct stat opened {};
    std::string text;
    // Device and inode must match the earlier lstat, or the file was swapped between the two
    // looks.
    bool read = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == info.st_dev &&
                opened.st_ino == info.st_ino;
    if (read) {
        // Exactly st_size bytes are read; a file that shrinks meanwhile makes read return 0 and
        // the load fail.
        text.resize(static_cast<std::size_t>(opened.st_size));
        std::size_t done = 0;
        while (read && done < text.size()) {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            read = got > 0;
            done += read ? static_cast<std::size_t>(got) : 0;
        }
    }
    ::close(fd);
    if (!read)
        return RecordLoad::Damaged;
    std::optional<PadRecord> parsed = PadRecord::parse(text);
    if (!parsed)
        return RecordLoad::Damaged;
    record = std::move(*parsed);
    return RecordLoad::Loaded;
}

bool SavePadRecord(const std::string& path, const PadRecord& record)
{
    // Owner-only even when someone widened an earlier file's permissions.
    return WriteFileAtomically(path, record.text()) && ::chmod(path.c_str(), 0600) == 0;
}

} // namespace qm
