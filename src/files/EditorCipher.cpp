/*
 * Turns editor text into cipher bytes laid out as ASCII-6-bit text, and back, in both forms: the
 * plain form with its 4-byte key header and the authenticated form with kAuthOverhead extra bytes.
 * Each encrypt path first checks that the length fits an int32. It then encrypts into a vector
 * sized for the exact output, requires the engine to report exactly that size, and only then
 * encodes it as text. Each decrypt path decodes the text, sizes the caller's string once, decrypts
 * into it and wipes it on failure. The length helpers predict the text size before anything is
 * encrypted.
 */
#include "files/EditorCipher.h"

#include "armor/Ascii6.h"
#include "armor/Ascii6Text.h"
#include "engine/Encrypt.h"
#include "files/KeyOffsetCheck.h"
#include "platform/SecureWipe.h"

#include <limits>
#include <span>
#include <vector>

namespace qm {

namespace {
constexpr std::int64_t kHeaderSize = kEditorCipherHeaderSize;
// Largest plaintext whose cipher (plaintext plus header) still fits the engine's int32 length.
constexpr std::int64_t kMaxBuffer = std::numeric_limits<std::int32_t>::max() - kHeaderSize;
} // namespace

namespace {

std::int64_t LaidOutLength(std::int64_t bytes)
{
    // Four characters per three bytes, rounded up: 1 byte gives 2 characters, 3 bytes give 4. Each
    // line, including a short last one, then adds two characters for its line end.
    const std::int64_t characters = (4 * bytes + 2) / 3;
    const std::int64_t lines = (characters + Ascii6LineLength - 1) / Ascii6LineLength;
    return characters + 2 * lines;
}

} // namespace

std::int64_t EditorCipherTextLength(std::int64_t plainLength)
{
    return LaidOutLength(plainLength + kHeaderSize);
}

std::int64_t EditorCipherTextLengthAuthenticated(std::int64_t plainLength)
{
    return LaidOutLength(plainLength + kAuthOverhead);
}

bool EncryptTextBytesAuthenticated(std::string_view plain, std::string_view password, RandomParameters generator,
                                   bool consume, KeyRecord& key, std::string& text, AuthFailure* failure)
{
    text.clear();
    // Keeps length plus kAuthOverhead within int32. An oversized text reports Failed itself, since
    // the engine is never called.
    if (static_cast<std::int64_t>(plain.size()) > std::numeric_limits<std::int32_t>::max() - kAuthOverhead) {
        if (failure)
            *failure = {AuthError::Failed, {}};
        return false;
    }
    const auto length = static_cast<std::int32_t>(plain.size());
    std::vector<std::uint8_t> cipher(plain.size() + kAuthOverhead);
    const std::int32_t written =
        EncryptBufferAuthenticated(Direction::Encrypt, consume, password, generator, length,
                                   reinterpret_cast<const std::uint8_t*>(plain.data()), cipher.data(), key, failure);
    // Any other count, including a negative one, is a failure that the engine has already reported
    // through failure, and text stays empty.
    if (written != length + kAuthOverhead)
        return false;
    text = Ascii6EncodeBytes(cipher);
    return true;
}

bool DecryptCipherBytesEitherForm(std::span<const std::uint8_t> cipher, std::string_view password,
                                  RandomParameters generator, bool consume, KeyRecord& key, std::string& plain,
                                  AuthFailure* failure, bool* authenticated)
{
    WipeContainer(plain);
    // Preset so that the early size refusal below still reports a reason; the engine overwrites it
    // when it runs.
    if (failure)
        *failure = {AuthError::Failed, {}};
    if (static_cast<std::int64_t>(cipher.size()) > std::numeric_limits<std::int32_t>::max())
        return false;
    const auto length = static_cast<std::int32_t>(cipher.size());
    // Sized once and decrypted in place, as DecryptCipherBytes does, so the caller's wipe reaches
    // all of the plaintext.
    plain.resize(cipher.size());
    const std::int32_t written =
        DecryptBufferEitherForm(consume, password, generator, length, cipher.data(),
                                reinterpret_cast<std::uint8_t*>(plain.data()), key, failure, authenticated);
    // On failure the partly written buffer is wiped rather than left holding stray plaintext.
    if (written < 0) {
        WipeContainer(plain);
        return false;
    }
    plain.resize(static_cast<std::size_t>(written));
    return true;
}

bool DecryptTextBytesEitherForm(std::string_view text, std::string_view password, RandomParameters generator,
                                bool consume, KeyRecord& key, std::string& plain, AuthFailure* failure,
                                bool* authenticated)
{
    std::vector<std::uint8_t> cipher = Ascii6DecodeText(text);
    const bool ok =
        DecryptCipherBytesEitherForm(cipher, password, generator, consume, key, plain, failure, authenticated);
    // The decoded cipher is wiped once decryption is done, whether it succeeded or failed.
    WipeContainer(cipher);
    return ok;
}

bool IsAuthenticatedText(std::string_view text)
{
    // The marker's 11 bytes come from its first 15 characters; blanks and line ends in between
    // are skipped like everywhere in such text.
    std::string head;
    for (const char c : text) {
        // Characters outside the alphabet map to 0xFF and are left out. At most 16 alphabet
        // characters are kept, which decode to at most 12 bytes.
        if (Ascii6Reverse()[static_cast<unsigned char>(c)] != 0xFF)
            head += c;
        if (head.size() == 16)
            break;
    }
    const std::vector<std::uint8_t> bytes = Ascii6DecodeText(head);
    // A text too short to decode to a whole marker is checked on whatever it does decode to.
    return IsAuthenticatedForm({bytes.data(), std::min<std::size_t>(bytes.size(), kAuthMarkerSize)});
}

bool EncryptTextBytes(std::string_view plain, std::string_view password, RandomParameters generator, bool consume,
                      KeyRecord& key, std::string& text, PadFault* fault)
{
    text.clear();
    // The same int32 bound as above, here through kMaxBuffer; an oversized text returns false
    // before the engine or the key is used.
    if (static_cast<std::int64_t>(plain.size()) > kMaxBuffer)
        return false;
    const auto length = static_cast<std::int32_t>(plain.size());
    std::vector<std::uint8_t> cipher(plain.size() + kHeaderSize);
    const std::int32_t written =
        EncryptBuffer(Direction::Encrypt, consume, password, generator, length,
                      reinterpret_cast<const std::uint8_t*>(plain.data()), cipher.data(), key, fault);
    // The cipher must be exactly the plaintext plus the 4-byte header; any other count counts as
    // failure.
    if (written != length + kHeaderSize)
        return false;
    text = Ascii6EncodeBytes(cipher);
    return true;
}

bool TextHeaderWithinKey(std::string_view text, std::string_view password, RandomParameters generator,
                         const KeyRecord& key)
{
    const std::vector<std::uint8_t> cipher = Ascii6DecodeText(text);
    const std::uint8_t* header = KeyHeaderOf(cipher);
    // A null header (too few bytes to hold one) counts as within the key, so that decryption
    // itself reports the failure.
    return !header || HeaderWithinKey(password, generator, header, key);
}

bool DecryptTextBytes(std::string_view text, std::string_view password, RandomParameters generator, bool consume,
                      KeyRecord& key, std::string& plain)
{
    return DecryptCipherBytes(Ascii6DecodeText(text), password, generator, consume, key, plain);
}

bool DecryptCipherBytes(std::span<const std::uint8_t> cipher, std::string_view password, RandomParameters generator,
                        bool consume, KeyRecord& key, std::string& plain)
{
    WipeContainer(plain);
    // Fewer bytes than a header cannot be a cipher, and the upper bound keeps the length an int32.
    if (cipher.size() < kHeaderSize || static_cast<std::int64_t>(cipher.size()) > kMaxBuffer)
        return false;
    const auto length = static_cast<std::int32_t>(cipher.size());
    // Decrypted straight into the caller's buffer, which is sized once: the plaintext is never
    // copied or moved, so the caller's wipe reaches all of it.
    plain.resize(cipher.size());
    const std::int32_t written = EncryptBuffer(Direction::Decrypt, consume, password, generator, length, cipher.data(),
                                               reinterpret_cast<std::uint8_t*>(plain.data()), key);
    // The decrypted output must be exactly the cipher less its header.
    if (written < 0 || written != length - kHeaderSize) {
        WipeContainer(plain);
        return false;
    }
    plain.resize(static_cast<std::size_t>(written));
    return true;
}

} // namespace qm
