#pragma once
// The editor's text encrypted in place: cipher bytes laid out as ASCII-6-bit text, and back.
// The desktop editor and the command line's text-encrypt/text-decrypt share it, so both always
// write and read the same form.

#include "engine/Authenticated.h"
#include "engine/KeyRecord.h"
#include "engine/PadFault.h"
#include "engine/Random.h"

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
bool EncryptTextBytes(std::string_view plain, std::string_view password, RandomParameters generator, bool consume,
                      KeyRecord& key, std::string& text, PadFault* fault = nullptr);

// Decrypts cipher bytes already taken out of their ASCII-6-bit text; plain receives the
// decrypted bytes. False when decryption failed or there is less than a key header.
bool DecryptCipherBytes(std::span<const std::uint8_t> cipher, std::string_view password, RandomParameters generator,
                        bool consume, KeyRecord& key, std::string& plain);

// True when the text's key header (of either form) decodes to an offset inside the key file with
// this password, or holds no whole header (its decryption fails by itself).
bool TextHeaderWithinKey(std::string_view text, std::string_view password, RandomParameters generator,
                         const KeyRecord& key);

// Decrypts ASCII-6-bit text, ignoring every character outside its alphabet; plain receives the
// decrypted bytes. False when decryption failed or the text holds less than a key header.
bool DecryptTextBytes(std::string_view text, std::string_view password, RandomParameters generator, bool consume,
                      KeyRecord& key, std::string& plain);

// The authenticated form of the editor's text (engine/Authenticated.h): the ASCII-6-bit text of
// the authenticated bytes, 32 bytes more than the plaintext, starting with "QuillmarkAuthedA".
// Peers that read only the plain form cannot read it.

// Bytes of the authenticated cipher text of plainLength bytes of text, laid out as above.
std::int64_t EditorCipherTextLengthAuthenticated(std::int64_t plainLength);

// As EncryptTextBytes in the authenticated form; the key moves on by the text's length plus 32.
bool EncryptTextBytesAuthenticated(std::string_view plain, std::string_view password, RandomParameters generator,
                                   bool consume, KeyRecord& key, std::string& text, AuthFailure* failure = nullptr);

// Decrypts cipher bytes of either form, told by their start (DecryptBufferEitherForm). The
// authenticated form gives plain only when its tag matched, and overwrites its pad (consume on)
// only then; failure says why it failed (TagMismatch: wrong password or changed text), and
// authenticated which form it was.
bool DecryptCipherBytesEitherForm(std::span<const std::uint8_t> cipher, std::string_view password,
                                  RandomParameters generator, bool consume, KeyRecord& key, std::string& plain,
                                  AuthFailure* failure = nullptr, bool* authenticated = nullptr);

// The same for ASCII-6-bit text, ignoring every character outside its alphabet.
bool DecryptTextBytesEitherForm(std::string_view text, std::string_view password, RandomParameters generator,
                                bool consume, KeyRecord& key, std::string& plain, AuthFailure* failure = nullptr,
                                bool* authenticated = nullptr);

// True when the text starts like the authenticated form.
bool IsAuthenticatedText(std::string_view text);

} // namespace qm
