#include "ops/KeySession.h"

#include "ops/KeyGrading.h"
#include "ops/KeyHistory.h"
#include "ops/SelfTest.h"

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
    batch.Jobs = jobs.value_or(m_settings.Jobs);
    return batch;
}

bool KeySession::save()
{
    return SaveSettingsNow(m_settings, m_settingsPath);
}

void KeySession::runCryptBatch(CryptCommand command, const BatchSettings& settings, BatchUi& ui)
{
    RunCryptBatch(CryptCommandTable(command), settings, currentKey(), *this, ui);
}

void KeySession::runConvertBatch(ConvertDirection direction, const BatchSettings& settings, BatchUi& ui)
{
    RunConvertBatch(direction, settings, ui);
}

void KeySession::runSelfTest(BatchUi& ui)
{
    RunSelfTest(currentKey(), *this, ui, m_settings.Authenticate != 0);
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
    return EncryptText(plain, *this, ui, cipherText, authenticate);
}

TextOutcome KeySession::decryptText(std::span<const std::uint8_t> cipher, TextCryptUi& ui, std::string& plain)
{
    return DecryptText(cipher, *this, ui, plain);
}

RefineOutcome KeySession::mixKey(const std::string& keyPath, const ProgressSink<MixProgress>& progress)
{
    return MixKeyFile(m_settings, keyPath, progress);
}

RefineOutcome KeySession::normalizeKey(const std::string& keyPath, const ProgressSink<EliminationProgress>& progress)
{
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
    return AssembleKeyFile(extend, keyPath, entries, progress);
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
    if (result.change == HalfChange::Changed) {
        key.consumed = 0;
        RaiseFromRecord(key);
    }
    return result;
}

ReserveResult KeySession::reservePad(KeyRecord&, std::int64_t needed, std::int64_t padBytes)
{
    const ReserveResult result = ReserveKeyPad(m_settings, m_settingsPath, needed, padBytes);
    if (result.status == ReserveStatus::Reserved)
        m_reservedStart = m_settings.keys[0].consumed;
    return result;
}

std::optional<std::string> KeySession::settleKeyPosition(KeyRecord&)
{
    const std::uint64_t start = m_reservedStart.value_or(m_settings.keys[0].consumed);
    m_reservedStart.reset();
    if (SettleKeyPosition(m_settings, m_settingsPath, start))
        return std::nullopt;
    return m_settingsPath;
}

DecryptionRecord KeySession::recordDecryption(const KeyRecord& key, std::uint64_t start, std::uint64_t dataLength,
                                              std::uint64_t readLength)
{
    return RecordDecryption(key, start, dataLength, readLength);
}

} // namespace qm
