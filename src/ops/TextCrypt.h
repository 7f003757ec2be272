#pragma once
// Text encryption and decryption with the current key, as the editor does it in place and the
// command line's text-encrypt and text-decrypt do it through a pipe: one flow for both (check,
// password, reserve or record, spend pad, settle), the person reached through a small port.

#include "app/Settings.h"
#include "engine/Authenticated.h"
#include "engine/PadFault.h"
#include "files/BatchUi.h"
#include "ops/BatchLedger.h"
#include "ops/PadLedger.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm {

class TextCryptUi {
public:
    virtual ~TextCryptUi() = default;
    // The password, asked twice when twice is set; nothing when the person cancelled or it could
    // not be read. Valid until discardPassword().
    virtual std::optional<std::string_view> askPassword(bool twice) = 0;
    virtual void discardPassword() = 0;
    // The key has fewer unused bytes than needed: tell the person.
    virtual void reportShortage(std::int64_t needed, const KeyRecord& key) = 0;
    // The ledger refused a reservation or record (never a shortage): tell the person why.
    virtual void reportLedgerRefusal(const PadFaultMessage& message) = 0;
    // The settings file could not be written after the key moved on; the record holds the position.
    virtual void reportSettingsNotSaved(const std::string& settingsPath) = 0;
    // The cipher text's header points where no message of this key can lie (a wrong password, or
    // a sender who ran past the key's end): true to decrypt it all the same, erasing no pad.
    virtual bool decryptDespiteDoubt() = 0;
};

enum class TextResult { Done, Cancelled, Failed };

struct TextOutcome {
    TextResult result = TextResult::Failed;
    PadFault fault;                   // why an encryption refused the key's pad
    std::string reused;               // decrypting: the ranges of one's own encryptions the message shares
    bool doubtful = false;            // decrypted against the doubt
    AuthError auth = AuthError::None; // TagMismatch: a wrong password or changed text
    bool authenticated = false;       // the authenticated form (decrypting: and its tag matched)
    // Decrypting data longer than the key: the key's size, all that was recorded as read (0: none cut).
    std::uint64_t cutToKey = 0;
    // Encrypting: CipherDigest of the cipher data made, set by the engine's part (see PadRecord.h).
    std::optional<std::uint64_t> cipherDigest;
};

// The engine's part of a text run, once the password is in and the pad reserved or recorded:
// spends the key's pad with the password and the generator's parameters of the settings; sets
// outcome's fault, auth and authenticated as it finds them; true when it succeeded.
using TextEngineRun = std::function<bool(std::string_view password, RandomParameters generator, bool consume,
                                         KeyRecord& key, TextOutcome& outcome)>;

// Where a text run takes its key and spends its pad: the settings (their key history's entry 0
// is the key, RndMul and RndAdd the generator), their file, and the ledger that reserves and
// records pad for it.
struct TextKeyAccess {
    Settings& settings;
    const std::string& settingsPath;
    BatchLedger& ledger;
};

// The flow of a text encryption of plainLength bytes (check, password, reserve, run, settle),
// with run doing the engine's part: in memory or streamed.
TextOutcome EncryptTextRun(std::int64_t plainLength, bool authenticate, const TextKeyAccess& access, TextCryptUi& ui,
                           const TextEngineRun& run);

// The flow of a text decryption of cipherLength cipher bytes whose first bytes are start (at
// least the key header; kAuthPrefixSize tell the form): password, doubt, record, run. digest is
// CipherDigest of the cipher data, when known.
TextOutcome DecryptTextRun(std::span<const std::uint8_t> start, std::int64_t cipherLength,
                           std::optional<std::uint64_t> digest, const TextKeyAccess& access, TextCryptUi& ui,
                           const TextEngineRun& run);

// Encrypts plain with the current key into the editor's ASCII-6-bit cipher text, in
// the authenticated form when authenticate is set.
TextOutcome EncryptText(std::string_view plain, const TextKeyAccess& access, TextCryptUi& ui, std::string& cipherText,
                        bool authenticate);

// Decrypts cipher bytes of either form (already taken out of their ASCII-6-bit text; at least
// the 4-byte header) with the current key into plain.
TextOutcome DecryptText(std::span<const std::uint8_t> cipher, const TextKeyAccess& access, TextCryptUi& ui,
                        std::string& plain);

} // namespace qm
