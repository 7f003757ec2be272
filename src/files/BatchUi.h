#pragma once
// What the file commands (batch encryption, conversion, self-test) need of the person: typed
// questions and events. A report carries a text by its number (texts/Texts.h) and its argument,
// never a worded string; each front end words and shows it in its own way (the desktop in German
// boxes and a progress window, the command line in English lines), and keeps its own cursor, key
// box and layout. The tests script it.

#include "engine/KeyRecord.h"
#include "engine/Random.h"
#include "files/BatchSummary.h"
#include "texts/Texts.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A text by its number, and the "%s" of its wording.
struct Message {
    Str id;
    std::string argument;
    bool operator==(const Message&) const = default;
};
using PadFaultMessage = Message;

// Which files a file dialog offers: those whose names end in suffix, named by description;
// kAllFiles offers every file.
struct FileChoice {
    Str description;
    std::string suffix;
};
inline const FileChoice kAllFiles{Str::AllFilesDescription, ".*"};

// Why a decryption is in doubt.
enum class Doubt {
    KeyOffset, // its header points beyond the key: most likely another password or key
};

// How a file of the batch ended.
enum class FileEnd {
    Done,     // its steps after follow (written, failed or refused: said by what follows)
    Stopped,  // the batch stopped inside it, or before it was done: it left no output
    LeftAsIs, // it was complete when the batch stopped: its output stays, its source too
};

// How far a batch is: the share done and the files in work, in the batch's order (a batch of one
// worker has one file in work at a time).
struct ProgressSnapshot {
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::vector<std::string> inWork;
};

// The key's events that the key history and the batches share: one port for both.
class KeyEvents {
public:
    virtual ~KeyEvents() = default;
    // The key has fewer unused bytes than needed (key.path empty: there is no key at all).
    virtual void reportShortage(std::int64_t needed, const KeyRecord& key) = 0;
    // The key's position could not be written to the settings file at settingsPath (the record of
    // positions holds it all the same).
    virtual void reportSettingsNotSaved(const std::string& settingsPath) = 0;
};

class BatchUi : public KeyEvents {
public:
    // The files of the command: the chosen full paths in order, nothing when the person cancelled.
    virtual std::optional<std::vector<std::string>> chooseFiles(BatchKind kind, const FileChoice& choice) = 0;
    // The password, valid until discardPassword() wipes it; nothing when cancelled.
    virtual std::optional<std::string_view> askPassword() = 0;
    virtual void discardPassword() = 0;

    // Questions, each true for yes.
    // The sources of count files are to be deleted after the operation.
    virtual bool askDeleteSources(std::size_t count) = 0;
    // The file is to be decrypted all the same (erasing no pad and keeping it).
    virtual bool decryptDespiteDoubt(const std::string& file, Doubt reason) = 0;
    // The file is a cipher file of the plain form where authentication was asked for: it will be
    // decrypted but not authenticated; true lets it erase its pad and lose its source as usual.
    virtual bool acceptPlainForm(const std::string& file) = 0;
    // The file failed (failure says how): the batch is to go on with the next one.
    virtual bool continueAfterFailure(const std::string& file, const Message& failure) = 0;

    // Events.
    // The files' work begins: count files on workers workers (one: one file after the other).
    virtual void batchStarted(BatchKind kind, std::size_t count, unsigned workers) = 0;
    // File index (from 0, in the batch's order) is taken up: what is asked or reported until the
    // next start or end concerns it.
    virtual void fileStarted(std::size_t index, const std::string& file) = 0;
    // File index's work ended; what is asked or reported until the next start or end concerns it.
    virtual void fileEnded(std::size_t index, FileEnd end) = 0;
    // Shows how far the batch is; true once the person asked to stop. Called per block: cheap.
    virtual bool progress(const ProgressSnapshot& snapshot) = 0;
    // Between files: true once the person asked to stop.
    virtual bool stopRequested() = 0;

    // A file failed without a question (the batch goes on or stops as the command decides).
    virtual void reportFailure(const std::string& file, const Message& failure) = 0;
    // Something the person must know of a file that went through (a source kept, pad not erased,
    // pad shared with own encryptions).
    virtual void reportWarning(const std::string& file, const Message& warning) = 0;
    // The message just decrypted from file shares pad with one's own encryptions at ranges.
    virtual void warnReuse(const std::string& file, const std::string& ranges) = 0;
    // The command refused to start (message says why); nothing was chosen or written.
    virtual void reportRefusal(const Message& message) = 0;
    // The pad ledger refused a reservation or record (never a shortage): nothing of the file was
    // read, and the batch ends.
    virtual void reportLedgerRefusal(const Message& message) = 0;
    // The command ended (also when nothing was chosen): what it did.
    virtual void batchDone(const BatchSummary& summary) = 0;
};

// The settings the file commands read.
struct BatchSettings {
    std::string CipherSuffix;
    std::string AsciiSuffix;
    std::string DecodePrefix;
    std::int32_t ConsumeKey = 0;
    std::int32_t DeleteafterOperation = 0;
    // Every key file of the history: no output may be written over one of them.
    std::vector<std::string> keyPaths;
    std::int32_t Authenticate = 0; // encryptions write the authenticated form
    // How many files run side by side: 0 as many as the machine has cores. One runs them one
    // after another on the calling thread, as the batches always did; the desktop program and
    // the command line ask for the cores.
    std::int32_t Jobs = 1;
    RandomParameters generator = kBuiltInParameters; // RndMul and RndAdd: the generator of every file
};

} // namespace qm
