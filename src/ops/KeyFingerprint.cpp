/*
 * Names a key file by hashing its bytes and keeps the result in a small text cache so that a large
 * key is hashed once. KeyFingerprint asks KeptFingerprint first and only on a miss hashes with
 * DigestOfFile, formats with FormatFingerprint and stores through KeepFingerprint. Every cache
 * change reads the whole file, edits the entry list and writes it back whole through WriteCache. A
 * cache that is missing, unreadable, oversized, has a wrong header or sits in a folder
 * IsTrustedFolder refuses reads as empty. Entries are matched against the file as it is now, found
 * by Look.
 */
#include "ops/KeyFingerprint.h"

#include "app/IniFile.h"
#include "ops/PadRecord.h"
#include "platform/BinaryFile.h"
#include "platform/FileIdentity.h"

#include <openssl/evp.h>

#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace qm {

namespace {

// ReadCache drops the whole file when its first line differs, so a change to the line format needs
// a new header.
constexpr char kCacheHeader[] = "quillmark key fingerprints 1";
// Exactly 32 characters, so the five bits FormatFingerprint masks with 31 always index inside it.
constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"; // Crockford's base 32

// A cache line: the file's identity and its size when kept. A lookup needs both to match.
struct KeptEntry {
    FileId id;
    std::int64_t size = 0;
    std::string fingerprint;
};

// Empty when there is no state folder; ReadCache and WriteCache then do nothing.
std::string CachePath()
{
    const std::string folder = PadRecordFolder();
    return folder.empty() ? std::string() : folder + "/" + kFingerprintCacheName;
}

// The cache is only a shortcut: anything it cannot trust or read is treated as empty.
std::vector<KeptEntry> ReadCache()
{
    std::vector<KeptEntry> entries;
    const std::string path = CachePath();
    if (path.empty() || !IsTrustedFolder(PadRecordFolder()))
        return entries;
    BinaryFile file(path, BinaryFile::Mode::ReadRegular);
    const std::int64_t size = file.isOpen() ? file.size() : -1;
    // Not opened (-1), empty, or over 1 << 20 = 1048576 bytes: no cache rather than a large read.
    if (size <= 0 || size > (1 << 20))
        return entries;
    std::string text(static_cast<std::size_t>(size), '\0');
    // A short read is treated like a missing cache.
    if (file.read(text.data(), text.size()) != text.size())
        return entries;
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kCacheHeader)
        return entries;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        KeptEntry entry;
        int hasBirth = 0;
        // A line whose seven fields do not all parse is skipped and the rest are kept. The
        // fingerprint is one word without spaces.
        if (fields >> entry.id.device >> entry.id.inode >> entry.id.birthSeconds >> entry.id.birthNanoseconds >>
            hasBirth >> entry.size >> entry.fingerprint) {
            entry.id.hasBirth = hasBirth != 0;
            entries.push_back(entry);
        }
    }
    return entries;
}

void WriteCache(const std::vector<KeptEntry>& entries)
{
    const std::string folder = PadRecordFolder();
    // Any failure here skips writing without a word; the fingerprint is then recomputed on the
    // next call.
    if (folder.empty() || !MakePrivateFolder(folder) || !IsTrustedFolder(folder))
        return;
    std::string text = std::string(kCacheHeader) + "\n";
    for (const KeptEntry& entry : entries) {
        // Fields are written in the order ReadCache reads them, separated by single spaces, with
        // hasBirth as 0 or 1.
        text += std::to_string(entry.id.device) + " " + std::to_string(entry.id.inode) + " " +
                std::to_string(entry.id.birthSeconds) + " " + std::to_string(entry.id.birthNanoseconds) + " " +
                (entry.id.hasBirth ? "1 " : "0 ") + std::to_string(entry.size) + " " + entry.fingerprint + "\n";
    }
    const std::string path = CachePath();
    // The owner-only mode is set only after the write succeeded.
    if (WriteFileAtomically(path, text))
        ::chmod(path.c_str(), 0600);
}

struct FileNow {
    FileId id;
    std::int64_t size = 0;
};

std::optional<FileNow> Look(const std::string& path)
{
    const std::optional<FileId> id = IdentifyFile(path);
    struct stat info {};
    // Nothing for a file without identity, one stat cannot reach, or anything not a regular file.
    // Keeping, finding and forgetting then do nothing.
    if (!id || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileNow{*id, static_cast<std::int64_t>(info.st_size)};
}

} // namespace

std::optional<KeyDigest> DigestOfFile(const std::string& path)
{
    BinaryFile file(path, BinaryFile::Mode::ReadRegular);
    if (!file.isOpen())
        return std::nullopt;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    // Reads in 1 MiB blocks. The first short read ends the loop, and hasError then tells an end of
    // file from a failure. A file of exactly 2 MiB takes a third read that returns 0.
    std::vector<std::uint8_t> block(1 << 20);
    for (;;) {
        const std::size_t got = file.read(block.data(), block.size());
        if (got > 0 && EVP_DigestUpdate(context.get(), block.data(), got) != 1)
            return std::nullopt;
        if (got < block.size())
            break;
    }
    if (file.hasError())
        return std::nullopt;
    KeyDigest digest{};
    unsigned int length = 0;
    // The length check makes sure all 32 digest bytes were filled.
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size())
        return std::nullopt;
    return digest;
}

std::string FormatFingerprint(const KeyDigest& digest)
{
    // The first 60 bits, five at a time, most significant first.
    std::uint64_t bits = 0;
    // Bytes 0 to 7, first byte highest. Character i takes bits 63-5i down to 59-5i, so the lowest
    // four bits are never shown. Example: a digest starting with 0xFF gives 31, so "Z" comes
    // first.
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | digest[static_cast<std::size_t>(i)];
    std::string text;
    for (int i = 0; i < 12; ++i) {
        // A dash before characters 4 and 8 gives three groups of four, 14 characters in all.
        if (i > 0 && i % 4 == 0)
            text += '-';
        text += kAlphabet[(bits >> (59 - 5 * i)) & 31];
    }
    return text;
}

std::optional<std::string> KeptFingerprint(const std::string& keyPath)
{
    const std::optional<FileNow> now = Look(keyPath);
    if (!now)
        return std::nullopt;
    for (const KeptEntry& entry : ReadCache()) {
        // A key whose size changed since it was kept misses here and is hashed again.
        if (entry.size == now->size && SameFileId(entry.id, now->id))
            return entry.fingerprint;
    }
    return std::nullopt;
}

std::optional<std::string> KeyFingerprint(const std::string& keyPath)
{
    if (std::optional<std::string> kept = KeptFingerprint(keyPath))
        return kept;
    const std::optional<KeyDigest> digest = DigestOfFile(keyPath);
    if (!digest)
        return std::nullopt;
    std::string fingerprint = FormatFingerprint(*digest);
    // If keeping fails, the fingerprint is still returned.
    KeepFingerprint(keyPath, fingerprint);
    return fingerprint;
}

void KeepFingerprint(const std::string& keyPath, const std::string& fingerprint)
{
    const std::optional<FileNow> now = Look(keyPath);
    if (!now)
        return;
    std::vector<KeptEntry> entries = ReadCache();
    // An older entry for the same file is replaced whatever its size, so the file keeps one entry.
    std::erase_if(entries, [&](const KeptEntry& entry) { return SameFileId(entry.id, now->id); });
    entries.push_back({now->id, now->size, fingerprint});
    WriteCache(entries);
}

void ForgetFingerprint(const std::string& keyPath)
{
    const std::optional<FileNow> now = Look(keyPath);
    if (!now)
        return;
    std::vector<KeptEntry> entries = ReadCache();
    const std::size_t before = entries.size();
    std::erase_if(entries, [&](const KeptEntry& entry) { return SameFileId(entry.id, now->id); });
    // The cache is rewritten only when an entry was removed.
    if (entries.size() != before)
        WriteCache(entries);
}

} // namespace qm
