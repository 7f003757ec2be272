#pragma once
// The editor's text encrypted in place: cipher bytes laid out as ASCII-6-bit text, and back.
// The desktop editor and the command line's text-encrypt/text-decrypt share it, so both always
// write and read the same form.

#include "engine/KeyRecord.h"
#include "engine/PadFault.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

// The key header that starts every cipher text.
inline constexpr std::int64_t kEditorCipherHeaderSize = 4;

// Bytes of the cipher text that plainLength bytes of text become in the editor: the 4-byte key
// header and one byte per text byte, as ASCII-6-bit characters in lines of 40 with CR LF.
std::int64_t EditorCipherTextLength(std::int64_t plainLength);

// Encrypts plain with the key; text receives the laid-out cipher text. False when the
// encryption failed (the key's consumed offset may still have moved on); fault then says why when
// the key's pad was refused.
bool EncryptTextBytes(std::string_view plain, std::string_view password, int consume, KeyRecord& key,
                      std::string& text, PadFault* fault = nullptr);

// Decrypts cipher bytes already taken out of their ASCII-6-bit text; plain receives the
// decrypted bytes. False when decryption failed or there is less than a key header.
bool DecryptCipherBytes(std::span<const std::uint8_t> cipher, std::string_view password, int consume,
                        KeyRecord& key, std::string& plain);

// True when the text's key header decodes to an offset inside the key file with this password,
// or holds no whole header (its decryption fails by itself).
bool TextHeaderWithinKey(std::string_view text, std::string_view password, const KeyRecord& key);

// Decrypts ASCII-6-bit text, ignoring every character outside its alphabet; plain receives the
// decrypted bytes. False when decryption failed or the text holds less than a key header.
bool DecryptTextBytes(std::string_view text, std::string_view password, int consume, KeyRecord& key,
                      std::string& plain);

} // namespace qm
