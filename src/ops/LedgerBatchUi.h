#pragma once
// The pad ledger's side of the file commands' port, the same for the desktop program and the
// command line: reservations, the settling of positions and the record of decryptions, with
// their failures reported through the port's own texts.

#include "app/Settings.h"
#include "files/BatchUi.h"
#include "ops/PadLedger.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

class LedgerBatchUi : public BatchUi {
public:
    // settings and settingsPath are read at every call: the owner may reload them.
    LedgerBatchUi(std::function<Settings&()> settings, std::function<std::string()> settingsPath);

    bool reservePad(KeyRecord& key, std::int64_t needed, std::int64_t padBytes) override;
    void saveKeyState() override;
    bool recordDecryption(const KeyRecord& key, std::uint64_t start, std::uint64_t dataLength, std::uint64_t readLength,
                          std::string& reused) override;

protected:
    // Tells the person why a reservation or record failed (a beep and an error box by default).
    virtual void reportLedgerFailure(const ReserveResult& result, std::int64_t needed);
    // Tells the person the settings file could not be written.
    virtual void reportSettingsNotSaved(const std::string& settingsPath);

private:
    std::function<Settings&()> m_settings;
    std::function<std::string()> m_settingsPath;
    std::uint64_t m_start = 0;
    bool m_reserved = false;
};

} // namespace qm
