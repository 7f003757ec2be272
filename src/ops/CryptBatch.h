#pragma once
// The four file encryption commands: a batch of chosen files encrypted or decrypted with the
// current key, to binary cipher files or to ASCII-6-bit cipher text files.

#include "engine/Direction.h"
#include "engine/KeyRecord.h"
#include "files/BatchUi.h"
#include "ops/BatchLedger.h"

#include <optional>

namespace qm {

enum class CryptCommand { EncryptFiles, DecryptFiles, EncryptFilesAscii6, DecryptFilesAscii6 };

// What distinguishes the four commands.
struct CryptCommandParameters {
    BatchKind kind;
    std::optional<Str> filterDescription; // nothing: all files
    bool ascii6;                          // AsciiSuffix and CryptFileArmored, else CipherSuffix and EncryptFile
    Direction direction;                  // encrypting comes with the key check
};

const CryptCommandParameters& CryptCommandTable(CryptCommand command);

// What a batch needs, checked before its password is asked for: for an encryption a key that
// holds the first file, and a folder where the first output can be written. False, the person
// told, when the batch cannot start.
bool CheckBeforeAsking(const CryptCommandParameters& command, const BatchSettings& settings, const KeyRecord& key,
                       const std::vector<std::string>& paths, BatchUi& ui);

// Runs one command to its end: file dialog, password, deletion question, then every file in
// turn under the progress window; the status line and the key box show the outcome. Every pad
// range goes through ledger: an encryption's is reserved before it runs and key.consumed settled
// after the batch, a decryption's recorded before it is read. A stop in the progress
// window ends the batch, also inside a file: that file leaves no output, keeps its source and
// keeps the pad reserved for it.
void RunCryptBatch(const CryptCommandParameters& command, const BatchSettings& settings, KeyRecord& key,
                   BatchLedger& ledger, BatchUi& ui);

} // namespace qm
