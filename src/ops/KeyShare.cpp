/*
 * Shares a key as a pad for two. ShareKey copies an unused key into a folder while hashing it with
 * SHA-256 and reads the copy back byte for byte. It then writes a text mark beside the copy naming
 * its size, middle, the second half and a sealed fingerprint, and finally gives the original the
 * first half. TakeHalfFromMark, on the receiving side, parses the mark, checks it against the
 * key's own digest and size, and takes the half it names. DestroyKeyFile overwrites the key and
 * removes its mark too. Each ShareKey failure after the copy is committed removes the copy, and
 * the mark once written.
 */
#include "ops/KeyShare.h"

#include "engine/PadFault.h"
#include "files/FileUtil.h"
#include "platform/BinaryFile.h"
#include "platform/SafeOutput.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

constexpr char kMarkHeader[] = "quillmark shared key 1";
// One 1 MiB buffer per read: CopyAndDigest allocates one, SameBytes two.
constexpr std::size_t kBlock = 1 << 20;

// The sealed part of the mark: four "name value" lines, each ending in a newline.
std::string FieldsText(const ShareMark& mark)
{
    return "size " + std::to_string(mark.size) + "\nmiddle " + std::to_string(mark.middle) + "\nhalf " +
           PadHalfName(mark.half) + "\nfingerprint " + mark.fingerprint + "\n";
}

// The seal is SHA-256 over the key's digest bytes followed by the field text, cut to its first 16
// bytes as 32 lowercase hex digits. Any OpenSSL failure yields an empty string, which MarkFitsKey
// rejects.
std::string SealOf(const KeyDigest& digest, const ShareMark& mark)
{
    const std::string fields = FieldsText(mark);
    std::uint8_t out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), digest.data(), digest.size()) != 1 ||
        EVP_DigestUpdate(context.get(), fields.data(), fields.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), out, &length) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string seal;
    for (unsigned int i = 0; i < 16 && i < length; ++i) {
        seal += kHex[out[i] >> 4];
        seal += kHex[out[i] & 15];
    }
    return seal;
}

// Only '/' separates: "keys/a.pad" gives "a.pad", and a path without a slash is kept whole.
std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies source to target through a SafeOutput, hashing what it copies.
std::optional<KeyDigest> CopyAndDigest(const std::string& source, const std::string& target, bool& written)
{
    // Reset first, so every early return leaves written false.
    written = false;
    BinaryFile input(source, BinaryFile::Mode::ReadRegular);
    SafeOutput output;
    if (!input.isOpen() || !output.open(target))
        return std::nullopt;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    std::vector<std::uint8_t> block(kBlock);
    for (;;) {
        const std::size_t got = input.read(block.data(), block.size());
        // Each block is hashed and written before the length check, so the last, short block is
        // not lost.
        if (got > 0 &&
            (EVP_DigestUpdate(context.get(), block.data(), got) != 1 || output.file().write(block.data(), got) != got))
            return std::nullopt;
        // A read shorter than the block ends the copy. A file whose size is a multiple of 1 MiB
        // ends on an empty read, which writes nothing.
        if (got < block.size())
            break;
    }
    KeyDigest digest{};
    unsigned int length = 0;
    // A read error can look like a short read, so it is checked after the loop. The commit must
    // also succeed, or no digest is returned.
    if (input.hasError() || EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || !output.commit())
        return std::nullopt;
    written = true;
    return digest;
}

// Reads the file from the disk rather than from what the kernel still caches of the write, where
// the system allows it: a copy is checked as the other person will read it.
void DropCachedPages(const std::string& path)
{
    // O_NOFOLLOW refuses a symbolic link at the copy's path, and a failed open simply skips
    // dropping the cache.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

bool SameBytes(const std::string& a, const std::string& b)
{
    // Only the copy b has its cache dropped; the original a is read as it comes.
    DropCachedPages(b);
    BinaryFile first(a, BinaryFile::Mode::ReadRegular);
    BinaryFile second(b, BinaryFile::Mode::ReadRegular);
    if (!first.isOpen() || !second.isOpen())
        return false;
    std::vector<std::uint8_t> x(kBlock), y(kBlock);
    for (;;) {
        const std::size_t gotX = first.read(x.data(), x.size());
        const std::size_t gotY = second.read(y.data(), y.size());
        // Both files must give the same count on every read, so a length difference shows up as
        // unequal counts in the last block.
        if (gotX != gotY || std::memcmp(x.data(), y.data(), gotX) != 0)
            return false;
        // A short read on first, matched by second, means both ended together; a read error on
        // either still counts as a difference.
        if (gotX < x.size())
            return !first.hasError() && !second.hasError();
    }
}

bool ReadSmallFile(const std::string& path, std::string& text)
{
    BinaryFile file(path, BinaryFile::Mode::ReadRegular);
    const std::int64_t size = file.isOpen() ? file.size() : -1;
    // A mark over 4096 bytes, or one that cannot be opened (size -1), is refused before reading.
    if (size < 0 || size > 4096)
        return false;
    text.assign(static_cast<std::size_t>(size), '\0');
    return file.read(text.data(), text.size()) == text.size();
}

bool Exists(const std::string& path)
{
    struct stat info {};
    // A path counts as existing unless lstat reports ENOENT. A dangling link, or a path that
    // cannot be checked, also blocks it.
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

} // namespace

std::string ShareMarkPath(const std::string& keyPath)
{
    return keyPath + kShareMarkSuffix;
}

ShareMark MakeShareMark(const KeyDigest& digest, std::uint64_t size, PadHalf half)
{
    ShareMark mark;
    mark.size = size;
    mark.middle = size / 2; // as a half chosen by hand: both sides meet there
    mark.half = half;
    mark.fingerprint = FormatFingerprint(digest);
    // The seal is made last, over the fields already set, so it covers size, middle, half and
    // fingerprint.
    mark.seal = SealOf(digest, mark);
    return mark;
}

std::string ShareMarkText(const ShareMark& mark)
{
    return std::string(kMarkHeader) + "\n" + FieldsText(mark) + "seal " + mark.seal + "\n";
}

std::optional<ShareMark> ParseShareMark(std::string_view text)
{
    // The view is copied into a stream so getline can split it into lines.
    std::istringstream lines{std::string(text)};
    std::string line;
    if (!std::getline(lines, line) || line != kMarkHeader)
        return std::nullopt;
    ShareMark mark;
    std::string halfName;
    // Each field reads one line as a name and a value with >>, so the value stops at whitespace. A
    // wrong name or a missing line fails the parse.
    const auto field = [&](const char* name, auto& value) {
        std::string key;
        return std::getline(lines, line) && (std::istringstream(line) >> key >> value) && key == name;
    };
    if (!field("size", mark.size) || !field("middle", mark.middle) || !field("half", halfName) ||
        !field("fingerprint", mark.fingerprint) || !field("seal", mark.seal))
        return std::nullopt;
    const std::optional<PadHalf> half = ParsePadHalf(halfName);
    // A mark naming Whole is refused, as is any line after the seal.
    if (!half || *half == PadHalf::Whole || std::getline(lines, line))
        return std::nullopt;
    // Rebuilding the text and comparing catches what >> let pass: extra spaces, text after a
    // value, a number such as "05" for "5", or a missing final newline.
    mark.half = *half;
    // Exactly the form written: nothing between the fields, nothing after them.
    if (ShareMarkText(mark) != text)
        return std::nullopt;
    return mark;
}

bool MarkFitsKey(const ShareMark& mark, const KeyDigest& digest, std::uint64_t size)
{
    // The mark must match the key as read now: same size, middle at size/2 (a 1001-byte key has
    // middle 500), the fingerprint of its digest, and a non-empty seal equal to one recomputed
    // from that digest.
    return mark.size == size && mark.middle == size / 2 && mark.fingerprint == FormatFingerprint(digest) &&
           !mark.seal.empty() && mark.seal == SealOf(digest, mark);
}

ShareResult ShareKey(const std::string& keyPath, const std::string& folder)
{
    ShareResult result;
    struct stat info {};
    // stat follows links, so a link to a regular key is accepted. Empty keys and keys beyond
    // kPadStartLimit are refused as unusable.
    if (::stat(keyPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<std::uint64_t>(info.st_size) > kPadStartLimit) {
        result.status = ShareStatus::KeyUnusable;
        result.failedPath = keyPath;
        return result;
    }
    // Any recorded use of the key refuses sharing, before any file is written.
    if (KeyHasRecordedUse(keyPath)) {
        result.status = ShareStatus::KeyUsed;
        return result;
    }
    // An empty folder means the working directory, and the copy keeps the key's base name.
    result.copyPath = (folder.empty() ? std::string(".") : folder) + "/" + BaseName(keyPath);
    if (Exists(result.copyPath) || SameFile(keyPath, result.copyPath)) {
        result.status = ShareStatus::TargetExists;
        result.failedPath = result.copyPath;
        return result;
    }
    const std::string markPath = ShareMarkPath(result.copyPath);
    // The mark's path must be free too, so no earlier mark is overwritten.
    if (Exists(markPath)) {
        result.status = ShareStatus::TargetExists;
        result.failedPath = markPath;
        return result;
    }
    bool written = false;
    const std::optional<KeyDigest> digest = CopyAndDigest(keyPath, result.copyPath, written);
    if (!digest) {
        result.status = ShareStatus::CopyFailed;
        result.failedPath = result.copyPath;
        if (written)
            ::unlink(result.copyPath.c_str());
        return result;
    }
    // The copy is read back against the original before any mark is written; a copy that differs
    // is removed.
    if (!SameBytes(keyPath, result.copyPath)) {
        result.status = ShareStatus::CopyDiffers;
        ::unlink(result.copyPath.c_str());
        return result;
    }
    const std::string markText =
        ShareMarkText(MakeShareMark(*digest, static_cast<std::uint64_t>(info.st_size), PadHalf::Second));
    if (!WriteFileSafely(markPath, markText.data(), markText.size())) {
        result.status = ShareStatus::MarkFailed;
        result.failedPath = markPath;
        ::unlink(result.copyPath.c_str());
        return result;
    }
    KeyRecord key;
    key.path = keyPath;
    // SetKeyHalf works on a record holding only the path. If the first half cannot be set, both
    // the mark and the copy are removed.
    result.half = SetKeyHalf(key, PadHalf::First);
    if (result.half.change != HalfChange::Changed) {
        result.status = ShareStatus::HalfFailed;
        ::unlink(markPath.c_str());
        ::unlink(result.copyPath.c_str());
        return result;
    }
    result.fingerprint = FormatFingerprint(*digest);
    // The fingerprint from the digest taken during the copy is kept for both paths.
    KeepFingerprint(keyPath, result.fingerprint);
    KeepFingerprint(result.copyPath, result.fingerprint);
    result.status = ShareStatus::Shared;
    return result;
}

MarkResult TakeHalfFromMark(const KeyRecord& key)
{
    MarkResult result;
    result.markPath = ShareMarkPath(key.path);
    std::string text;
    // With no mark, the outcome stays as MarkResult starts it. A mark that exists but cannot be
    // read or parsed is a Mismatch.
    if (!Exists(result.markPath))
        return result;
    const std::optional<ShareMark> mark = ReadSmallFile(result.markPath, text) ? ParseShareMark(text) : std::nullopt;
    if (!mark) {
        result.outcome = MarkOutcome::Mismatch;
        return result;
    }
    result.mark = *mark;
    // A key already used, or one with a half already chosen, stays as it is.
    if (KeyHasRecordedUse(key.path) || KeyHalf(key).half != PadHalf::Whole) {
        result.outcome = MarkOutcome::KeyUsed;
        return result;
    }
    struct stat info {};
    const std::optional<KeyDigest> digest = DigestOfFile(key.path);
    // The digest and size come from the file as it is now, so a key that changed since sharing no
    // longer fits its mark.
    if (!digest || ::stat(key.path.c_str(), &info) != 0 ||
        !MarkFitsKey(*mark, *digest, static_cast<std::uint64_t>(info.st_size))) {
        result.outcome = MarkOutcome::Mismatch;
        return result;
    }
    result.half = SetKeyHalf(key, mark->half);
    if (result.half.change != HalfChange::Changed) {
        // A half already in use maps to KeyUsed; any other refusal from SetKeyHalf maps to Failed.
        result.outcome = result.half.change == HalfChange::HalfInUse ? MarkOutcome::KeyUsed : MarkOutcome::Failed;
        return result;
    }
    // The mark's fingerprint is kept for the key, since it just matched the key's digest.
    KeepFingerprint(key.path, mark->fingerprint);
    result.outcome = MarkOutcome::Taken;
    return result;
}

DestroyStatus DestroyKeyFile(const std::string& keyPath)
{
    struct stat info {};
    // Refuses a link, a non-regular file, or a file owned by another user; lstat checks the link
    // itself, not its target.
    if (::lstat(keyPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return DestroyStatus::NotOwnFile;
    if (!SecureDelete(keyPath, true))
        return DestroyStatus::Failed;
    const std::string markPath = ShareMarkPath(keyPath);
    struct stat markInfo {};
    // The mark beside the key is removed only when it is a regular file, and a failed unlink is
    // not reported.
    if (::lstat(markPath.c_str(), &markInfo) == 0 && S_ISREG(markInfo.st_mode))
        ::unlink(markPath.c_str());
    return DestroyStatus::Destroyed;
}

} // namespace qm
