#pragma once
// One session of work with the keys: the desktop window's life, or one run of the command line.
// It works on the settings its front end loaded (with the key history in them) and their file,
// and it is the one way the front ends reach the pad ledger: every command that spends or reads
// pad, or changes a key, is offered here and speaks to the person only through its port.

#include "app/Settings.h"
#include "files/BatchUi.h"
#include "files/ConvertBatch.h"
#include "keygen/KeyCheck.h"
#include "keygen/ProgressSink.h"
#include "ops/BatchLedger.h"
#include "ops/CryptBatch.h"
#include "ops/KeyMaking.h"
#include "ops/KeyRefine.h"
#include "ops/KeyShare.h"
#include "ops/KeyUi.h"
#include "ops/TextCrypt.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class KeySession : public BatchLedger {
public:
    // settings stay the front end's, loaded from settingsPath: it may reload them in place; the
    // session reads them at every call.
    KeySession(Settings& settings, std::string settingsPath);

    Settings& settings() { return m_settings; }
    const Settings& settings() const { return m_settings; }
    const std::string& settingsPath() const { return m_settingsPath; }
    // Entry 0 of the key history: the key every command uses.
    KeyRecord& currentKey() { return m_settings.keys[0]; }

    // The key history, as the key box and `keys` show it and the browse button and use-key change it.
    // Every key of the history, entry 0 first.
    std::vector<std::string> keyPaths() const;
    // Measures every entry, raises it to where its next encryption starts by the record, and
    // returns line i for entry i, with its half's note worded by word.
    std::vector<std::string> keyLines(const std::function<std::string(Str, const std::string&)>& word);
    // The current key's line as keyLines gives it, without measuring the others.
    std::string currentKeyLine(const std::function<std::string(Str, const std::string&)>& word);
    void fillKeyBox(KeyUi& ui);
    // A line was picked in the key box: its key becomes current (see SelectKeyBoxLine).
    void selectKeyBoxLine(std::string_view line, KeyUi& ui);
    // A key file chosen with the browse button or the wizard (see ChooseKeyFile).
    bool chooseKeyFile(std::string_view path, KeyUi& ui);
    // use-key: the canonical path made current (see UseChosenKeyFile); false when the settings file
    // cannot keep it.
    bool useChosenKeyFile(std::string_view path);
    // Measures the current key's file (size, writability).
    void measureCurrentKey();
    // True when used key bytes are to be erased but the current key cannot be written.
    bool currentKeyReadOnly() const;
    // The half of the current key this side encrypts in (Whole when none was chosen).
    PadHalf currentHalf() const;
    // Tells ui of a shortage of key for needed bytes; true when key is short (see ReportKeyShortage).
    static bool reportShortage(std::int64_t needed, const KeyRecord& key, KeyEvents& ui);

    // What the file commands read of the settings; jobs in place of the setting Jobs when given.
    BatchSettings batchSettings(std::optional<std::int32_t> jobs = std::nullopt) const;

    // Writes the settings and the key history at once, under the ledger's lock; false when the
    // file could not be written.
    bool save();

    // The commands. Encryptions reserve their pad first and settle the key's position after;
    // decryptions record their range first (see PadLedger.h).
    void runCryptBatch(CryptCommand command, const BatchSettings& settings, BatchUi& ui);
    void runConvertBatch(ConvertDirection direction, const BatchSettings& settings, BatchUi& ui);
    void runSelfTest(BatchUi& ui);
    // What an encryption or decryption of paths needs, checked before anything is asked: false,
    // the person told, when it cannot start.
    bool checkCryptBatch(CryptCommand command, const BatchSettings& settings, const std::vector<std::string>& paths,
                         BatchUi& ui);
    TextOutcome encryptText(std::string_view plain, TextCryptUi& ui, std::string& cipherText, bool authenticate);
    TextOutcome decryptText(std::span<const std::uint8_t> cipher, TextCryptUi& ui, std::string& plain);
    // The same flows with the engine's part given (TextCrypt.h): for texts streamed through.
    TextOutcome encryptTextRun(std::int64_t plainLength, bool authenticate, TextCryptUi& ui, const TextEngineRun& run);
    TextOutcome decryptTextRun(std::span<const std::uint8_t> start, std::int64_t cipherLength,
                               std::optional<std::uint64_t> digest, TextCryptUi& ui, const TextEngineRun& run);
    RefineOutcome mixKey(const std::string& keyPath, const ProgressSink<MixProgress>& progress);
    RefineOutcome normalizeKey(const std::string& keyPath, const ProgressSink<EliminationProgress>& progress);
    bool gradeKey(const std::string& keyPath, std::optional<std::int64_t> from, KeyCheckResult& result,
                  const ProgressSink<KeyCheckProgress>& progress);
    // Create (extend false) or extend a key file from key sources; see KeyMaking.h.
    KeyAssembly makeKey(bool extend, const std::string& keyPath, const std::vector<std::string>& entries,
                        const ProgressSink<AssemblyProgress>& progress);
    bool keyInUse(const std::string& keyPath) const;
    bool keyStatistics(const std::string& keyPath, KeyStatistics& data, KeyStatistics& histogram) const;
    // Lets this side encrypt only in one half of the current key (Whole: anywhere again; see
    // SetKeyHalf). Once changed, the key shows where its next encryption starts, in that half.
    HalfResult chooseHalf(PadHalf half);

    // A pad for two (see KeyShare.h): a checked copy of keyPath with its mark into folder, this side
    // taking the first half.
    ShareResult shareKey(const std::string& keyPath, const std::string& folder);
    // After a key was chosen (made current): the half its mark names, when it has one and nothing
    // of it is used yet.
    MarkResult takeHalfFromMark();
    // The key's fingerprint (kept, else computed once and kept; see KeyFingerprint.h).
    std::optional<std::string> fingerprint(const std::string& keyPath) const;
    // Overwrites and removes keyPath, drops it from the key history and saves the settings; its
    // record of used pad stays. settingsSaved is false when only the save failed.
    DestroyStatus destroyKey(const std::string& keyPath, bool& settingsSaved);

    // The ledger, for the batches above. key is the key whose pad a run spends, an entry of the
    // history (the batches and text runs pass the current key, entry 0): the ledger raises it to
    // what the settings file and the record hold, measures it, and saves the settings with it.
    // A reservation is the run's own (ReserveResult::reserved); settling needs none of them.
    ReserveResult reservePad(KeyRecord& key, std::int64_t needed, std::int64_t padBytes) override;
    std::vector<ReserveResult> reservePads(KeyRecord& key, std::span<const PadRequest> requests) override;
    std::optional<std::string> settleKeyPosition(KeyRecord& key) override;
    // Raises key to where its next encryption starts once the range is on record, as the key box
    // and `keys` show it.
    DecryptionRecord recordDecryption(const KeyRecord& key, const DecryptionSpan& span) override;
    std::vector<DecryptionRecord> recordDecryptions(const KeyRecord& key,
                                                    std::span<const DecryptionSpan> spans) override;
    bool digestNeeded(const KeyRecord& key, const DecryptionSpan& span) override;
    void recordOwnDigests(const KeyRecord& key, std::span<const OwnDigest> digests) override;
    bool keyOnRecord(const std::string& path) override;

private:
    Settings& m_settings;
    std::string m_settingsPath;
};

} // namespace qm
