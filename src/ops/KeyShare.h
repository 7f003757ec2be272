#pragma once
// A pad for two: one person hands a copy of a key to another. The copy is written to a folder the
// other takes away (a removable drive, typically) and compared with the key byte for byte; the
// giver encrypts in the first half from then on, and a small text file beside the copy, its mark,
// tells the receiver's program to take the second half. So both sides are set up at one meeting,
// without choosing halves by hand, and with the same middle.
//
// The mark ("KEYFILE.share") holds no pad bytes, only what both sides can compare:
//
//     quillmark shared key 1
//     size 1048576
//     middle 524288
//     half second
//     fingerprint K7M2-9QXD-4RTA
//     seal 5d41402abc4b2a76b9719d911017c592
//
// The seal is the first 16 bytes of SHA-256 over the key's full digest and the four fields above,
// in hexadecimal: a mark edited by anyone who lacks the key (its size, middle, half or
// fingerprint) no longer matches, and is refused.

#include "engine/KeyRecord.h"
#include "ops/KeyFingerprint.h"
#include "ops/PadLedger.h"
#include "ops/PadRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

struct ShareMark {
    std::uint64_t size = 0;
    std::uint64_t middle = 0;
    PadHalf half = PadHalf::Second;
    std::string fingerprint;
    std::string seal;
};

inline constexpr char kShareMarkSuffix[] = ".share";
std::string ShareMarkPath(const std::string& keyPath);

// The mark of a key whose bytes give digest, for the holder of half.
ShareMark MakeShareMark(const KeyDigest& digest, std::uint64_t size, PadHalf half);
std::string ShareMarkText(const ShareMark& mark);
// Nothing unless text is exactly a mark's form.
std::optional<ShareMark> ParseShareMark(std::string_view text);
// True when mark belongs to the key whose bytes give digest and which has size bytes.
bool MarkFitsKey(const ShareMark& mark, const KeyDigest& digest, std::uint64_t size);

enum class ShareStatus {
    Shared,       // copy and mark written and checked; this side encrypts in the first half
    KeyUnusable,  // the key cannot be read, is empty, or is larger than a key can be used (2 GiB)
    KeyUsed,      // the key served messages already: its halves could hold used pad
    TargetExists, // the folder holds a file of the key's name (or the key itself) already
    CopyFailed,   // the copy could not be written; failedPath names the file
    CopyDiffers,  // the copy reads back different from the key: removed again
    MarkFailed,   // the mark could not be written; failedPath names it (the copy was removed)
    HalfFailed,   // this side's half could not be recorded; half says why (copy and mark removed)
};

struct ShareResult {
    ShareStatus status = ShareStatus::CopyFailed;
    std::string copyPath;
    std::string fingerprint;
    std::string failedPath;
    HalfResult half;
};

// Copies keyPath into folder under its own name, with its mark for the second half, and takes the
// first half of keyPath for this side.
ShareResult ShareKey(const std::string& keyPath, const std::string& folder);

enum class MarkOutcome {
    NoMark,   // no mark beside the key: nothing to do
    Taken,    // the half the mark names is now this side's
    KeyUsed,  // the key was used already (or a half chosen): the mark is left alone
    Mismatch, // the mark does not fit the key (size, middle, fingerprint or seal), or is damaged
    Failed,   // the half could not be recorded; half says why
};

struct MarkResult {
    MarkOutcome outcome = MarkOutcome::NoMark;
    std::string markPath;
    ShareMark mark;
    HalfResult half;
};

// When a key is chosen: takes the half from its mark if the key has one and nothing of it is used.
MarkResult TakeHalfFromMark(const KeyRecord& key);

enum class DestroyStatus {
    Destroyed,  // overwritten and removed
    NotOwnFile, // not a regular file of this user's own (a link, device, folder, someone else's)
    Failed,     // it could not be overwritten or removed (what could be was)
};

// Overwrites the key file and removes it, and its mark if one lies beside it. The record of its
// positions stays, so a copy that turns up again is still known as used.
DestroyStatus DestroyKeyFile(const std::string& keyPath);

} // namespace qm
