/*
 * Implements the session as forwarders that bind the front end's settings and settings path to the
 * key, batch, text and ledger operations. The current key is keys[0] of those settings, read
 * afresh at each call because the settings are held by reference. Operations that rewrite a key's
 * bytes forget its fingerprint first. Changing a key's half or recording a decryption re-raises
 * the affected records from the pad record. As a BatchLedger the session passes itself to batches,
 * the self-test and text flows, so their reservations and decryption records come back through
 * these methods.
 */
#include "ops/KeySession.h"

#include "ops/KeyGrading.h"
#include "ops/KeyHistory.h"
#include "ops/SelfTest.h"

#include "platform/FileIdentity.h"

#include <algorithm>
#include <utility>

namespace qm {

KeySession::KeySession(Settings& settings, std::string settingsPath)
    : m_settings(settings), m_settingsPath(std::move(settingsPath))
{
}

BatchSettings KeySession::batchSettings(std::optional<std::int32_t> jobs) const
{
    BatchSettings batch;
    batch.CipherSuffix = m_settings.CipherSuffix;
    batch.AsciiSuffix = m_settings.AsciiSuffix;
    batch.DecodePrefix = m_settings.DecodePrefix;
    batch.ConsumeKey = m_settings.ConsumeKey;
    batch.DeleteafterOperation = m_settings.DeleteafterOperation;
    batch.keyPaths = KeyPaths(m_settings);
    batch.Authenticate = m_settings.Authenticate;
    // An explicit jobs count, even 0, overrides the setting; only an absent one falls back to
    // Jobs.
    batch.Jobs = jobs.value_or(m_settings.Jobs);
    batch.generator = GeneratorParameters(m_settings);
    return batch;
}

std::vector<std::string> KeySession::keyPaths() const
{
    return KeyPaths(m_settings);
}

std::vector<std::string> KeySession::keyLines(const std::function<std::string(Str, const std::string&)>& word)
{
    return MeasureKeyLabels(m_settings, word);
}

std::string KeySession::currentKeyLine(const std::function<std::string(Str, const std::string&)>& word)
{
    return KeyLine(currentKey(), word);
}

void KeySession::fillKeyBox(KeyUi& ui)
{
    FillKeyBox(m_settings, ui);
}

void KeySession::selectKeyBoxLine(std::string_view line, KeyUi& ui)
{
    SelectKeyBoxLine(m_settings, line, ui);
}

bool KeySession::chooseKeyFile(std::string_view path, KeyUi& ui)
{
    return ChooseKeyFile(m_settings, path, m_settingsPath, ui);
}

bool KeySession::useChosenKeyFile(std::string_view path)
{
    return UseChosenKeyFile(m_settings, path);
}

void KeySession::measureCurrentKey()
{
    MeasureKey(currentKey());
}

bool KeySession::currentKeyReadOnly() const
{
    // Reads entry 0 directly, the record currentKey returns, because a const method cannot call
    // the non-const currentKey.
    return NeedsReadOnlyWarning(m_settings, m_settings.keys[0]);
}

PadHalf KeySession::currentHalf() const
{
    return KeyHalf(m_settings.keys[0]).half;
}

bool KeySession::reportShortage(std::int64_t needed, const KeyRecord& key, KeyEvents& ui)
{
    return ReportKeyShortage(needed, key, ui);
}

bool KeySession::save()
{
    return SaveSettingsNow(m_settings, m_settingsPath);
}

void KeySession::runCryptBatch(CryptCommand command, const BatchSettings& settings, BatchUi& ui)
{
    // The session passes itself as the batch's ledger, so the batch reserves and settles pad
    // through reservePad and settleKeyPosition below.
    RunCryptBatch(CryptCommandTable(command), settings, currentKey(), *this, ui);
}

void KeySession::runConvertBatch(ConvertDirection direction, const BatchSettings& settings, BatchUi& ui)
{
    RunConvertBatch(direction, settings, ui);
}

void KeySession::runSelfTest(BatchUi& ui)
{
    // Authenticate is an integer setting, and any nonzero value turns authentication on for the
    // self-test.
    RunSelfTest(currentKey(), GeneratorParameters(m_settings), *this, ui, m_settings.Authenticate != 0);
}

bool KeySession::checkCryptBatch(CryptCommand command, const BatchSettings& settings,
                                 const std::vector<std::string>& paths, BatchUi& ui)
{
    return CheckBeforeAsking(CryptCommandTable(command), settings, currentKey(), paths, ui);
}

bool KeySession::keyOnRecord(const std::string& path)
{
    return KeyHasRecordedUse(path);
}

TextOutcome KeySession::encryptText(std::string_view plain, TextCryptUi& ui, std::string& cipherText, bool authenticate)
{
    // The braces build the text flow's context from the settings, their path and this session as
    // ledger.
    return EncryptText(plain, {m_settings, m_settingsPath, *this}, ui, cipherText, authenticate);
}

TextOutcome KeySession::decryptText(std::span<const std::uint8_t> cipher, TextCryptUi& ui, std::string& plain)
{
    return DecryptText(cipher, {m_settings, m_settingsPath, *this}, ui, plain);
}

TextOutcome KeySession::encryptTextRun(std::int64_t plainLength, bool authenticate, TextCryptUi& ui,
                                       const TextEngineRun& run)
{
    return EncryptTextRun(plainLength, authenticate, {m_settings, m_settingsPath, *this}, ui, run);
}

TextOutcome KeySession::decryptTextRun(std::span<const std::uint8_t> start, std::int64_t cipherLength,
                                       std::optional<std::uint64_t> digest, TextCryptUi& ui, const TextEngineRun& run)
{
    return DecryptTextRun(start, cipherLength, digest, {m_settings, m_settingsPath, *this}, ui, run);
}

RefineOutcome KeySession::mixKey(const std::string& keyPath, const ProgressSink<MixProgress>& progress)
{
    // Its bytes change (in part, if stopped): the name of the old bytes no longer fits.
    ForgetFingerprint(keyPath);
    // The fingerprint is forgotten even when MixKeyFile then refuses a partly used key; it is
    // computed again when next asked for.
    return MixKeyFile(m_settings, keyPath, progress);
}

RefineOutcome KeySession::normalizeKey(const std::string& keyPath, const ProgressSink<EliminationProgress>& progress)
{
    ForgetFingerprint(keyPath);
    return NormalizeKeyFile(m_settings, keyPath, progress);
}

bool KeySession::gradeKey(const std::string& keyPath, std::optional<std::int64_t> from, KeyCheckResult& result,
                          const ProgressSink<KeyCheckProgress>& progress)
{
    return GradeKey(m_settings, keyPath, from, result, progress);
}

KeyAssembly KeySession::makeKey(bool extend, const std::string& keyPath, const std::vector<std::string>& entries,
                                const ProgressSink<AssemblyProgress>& progress)
{
    // Rewriting or extending the file makes a kept fingerprint stale, so it is dropped before
    // assembly, even if assembly is then refused.
    ForgetFingerprint(keyPath);
    return AssembleKeyFile(extend, keyPath, entries, GeneratorParameters(m_settings), progress);
}

bool KeySession::keyInUse(const std::string& keyPath) const
{
    return KeyInUse(m_settings, keyPath);
}

bool KeySession::keyStatistics(const std::string& keyPath, KeyStatistics& data, KeyStatistics& histogram) const
{
    return ReadKeyStatistics(keyPath, data, histogram);
}

HalfResult KeySession::chooseHalf(PadHalf half)
{
    KeyRecord& key = currentKey();
    const HalfResult result = SetKeyHalf(key, half);
    // Only an actual change resets consumed to 0 and re-raises it from the record, so the shown
    // position lies within the new half. An unchanged or refused half keeps the old position.
    if (result.change == HalfChange::Changed) {
        key.consumed = 0;
        RaiseFromRecord(key);
    }
    return result;
}

ShareResult KeySession::shareKey(const std::string& keyPath, const std::string& folder)
{
    return ShareKey(keyPath, folder);
}

MarkResult KeySession::takeHalfFromMark()
{
    KeyRecord& key = currentKey();
    MarkResult result = TakeHalfFromMark(key);
    // Same reset as chooseHalf: once a half is taken from the mark, the old position no longer
    // applies.
    if (result.outcome == MarkOutcome::Taken) {
        key.consumed = 0;
        RaiseFromRecord(key);
    }
    return result;
}

std::optional<std::string> KeySession::fingerprint(const std::string& keyPath) const
{
    return KeyFingerprint(keyPath);
}

DestroyStatus KeySession::destroyKey(const std::string& keyPath, bool& settingsSaved)
{
    // Starts true, so the early returns, where nothing is saved, report no save failure.
    settingsSaved = true;
    // Found by identity before the file is gone: any spelling of it leaves the history.
    std::vector<std::size_t> named;
    for (std::size_t i = 0; i < static_cast<std::size_t>(m_settings.keyCount); ++i) {
        if (SameFile(m_settings.keys[i].path, keyPath))
            named.push_back(i);
    }
    const DestroyStatus status = DestroyKeyFile(keyPath);
    // The history is left untouched, and nothing saved, when destruction fails or no entry named
    // the file.
    if (status != DestroyStatus::Destroyed || named.empty())
        return status;
    // Compacts the history in place, keeping order. With entries A, K, B, K and K destroyed, kept
    // ends at 2, holding A and B.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(m_settings.keyCount); ++i) {
        if (std::find(named.begin(), named.end(), i) == named.end())
            m_settings.keys[kept++] = m_settings.keys[i];
    }
    // Slots past the kept entries are reset to empty records, so no stale copy of a moved entry
    // remains.
    for (std::size_t i = kept; i < m_settings.keys.size(); ++i)
        m_settings.keys[i] = KeyRecord{};
    m_settings.keyCount = static_cast<std::int32_t>(kept);
    // A failed save shows only through settingsSaved; the status still says the file was
    // destroyed.
    settingsSaved = save();
    return status;
}

ReserveResult KeySession::reservePad(KeyRecord& key, std::int64_t needed, std::int64_t padBytes)
{
    return ReserveKeyPad(m_settings, m_settingsPath, key, needed, padBytes);
}

std::vector<ReserveResult> KeySession::reservePads(KeyRecord& key, std::span<const PadRequest> requests)
{
    return ReserveKeyPads(m_settings, m_settingsPath, key, requests);
}

std::optional<std::string> KeySession::settleKeyPosition(KeyRecord& key)
{
    // The optional names the settings file when settling could not be kept, and is empty on
    // success.
    if (SettleKeyPosition(m_settings, m_settingsPath, key))
        return std::nullopt;
    return m_settingsPath;
}

DecryptionRecord KeySession::recordDecryption(const KeyRecord& key, const DecryptionSpan& span)
{
    // Wraps the one span as a one-element span and returns its only record.
    return recordDecryptions(key, {&span, 1}).front();
}

std::vector<DecryptionRecord> KeySession::recordDecryptions(const KeyRecord& key, std::span<const DecryptionSpan> spans)
{
    const std::vector<DecryptionRecord> records = RecordDecryptions(key, spans);
    // Only the first record's status decides. When it is Reserved, each history entry whose path
    // string equals the key's exactly is re-raised; other spellings of the same file are not.
    if (records.front().status == ReserveStatus::Reserved)
        for (KeyRecord& known : m_settings.keys)
            if (!known.path.empty() && known.path == key.path)
                RaiseFromRecord(known);
    return records;
}

bool KeySession::digestNeeded(const KeyRecord& key, const DecryptionSpan& span)
{
    return OwnDigestOnSpan(key, span);
}

void KeySession::recordOwnDigests(const KeyRecord& key, std::span<const OwnDigest> digests)
{
    // Not saved: reading one of these messages back then warns as for another message, and is
    // still decrypted.
    RecordOwnDigests(key, digests);
}

} // namespace qm
