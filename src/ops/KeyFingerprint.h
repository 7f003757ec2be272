#pragma once
// A short name for a key's bytes that two people can read to each other over the phone: equal
// fingerprints mean equal keys, different ones different keys. SHA-256 of every byte of the key;
// its first 60 bits are shown as twelve characters of Crockford's base 32 (no I, L, O or U, so
// nothing reads as another character) in three groups, for example "K7M2-9QXD-4RTA".
//
// Hashing a key of 2 GiB takes seconds, so the fingerprint is kept in the state folder with the
// key's identity and size. It is taken when the program first meets the key (made, shared,
// chosen) and kept: erasing spent pad (ConsumeKey) changes the bytes but not the key's name.
// Changing a key's bytes on purpose (mixing, normalizing) forgets it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qm {

using KeyDigest = std::array<std::uint8_t, 32>;

// SHA-256 of the file's bytes as they are now; nothing when it cannot be read whole.
std::optional<KeyDigest> DigestOfFile(const std::string& path);

// "XXXX-XXXX-XXXX" from a digest.
std::string FormatFingerprint(const KeyDigest& digest);

// The key's fingerprint: the one kept for this file and size, else computed now and kept.
// Nothing when the file cannot be read.
std::optional<std::string> KeyFingerprint(const std::string& keyPath);
// The kept fingerprint only, without reading the key (for showing it where hashing would keep a
// person waiting); nothing when none is kept.
std::optional<std::string> KeptFingerprint(const std::string& keyPath);
// Keeps fingerprint for the file at keyPath as it is now (its identity and size).
void KeepFingerprint(const std::string& keyPath, const std::string& fingerprint);
// Forgets what is kept for the file: its bytes were changed on purpose.
void ForgetFingerprint(const std::string& keyPath);

// The cache's file in the state folder.
inline constexpr char kFingerprintCacheName[] = "key-fingerprints";

} // namespace qm
