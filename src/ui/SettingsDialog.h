#pragma once
// Edits the file-naming settings, the generator's multiplier and addend and the switches for
// erasing used key bytes, deleting source files and encrypting in the authenticated form,
// directly on the settings record.

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qm {

struct Settings;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(Settings& settings, QWidget* parent);

    QLineEdit* decodePrefixField() const { return m_decodePrefix; }
    QLineEdit* cipherSuffixField() const { return m_cipherSuffix; }
    QLineEdit* asciiSuffixField() const { return m_asciiSuffix; }
    QLineEdit* multiplierField() const { return m_multiplier; }
    QLineEdit* addendField() const { return m_addend; }
    QCheckBox* consumeKeyBox() const { return m_consumeKey; }
    QCheckBox* deleteSourcesBox() const { return m_deleteSources; }
    QCheckBox* authenticateBox() const { return m_authenticate; }
    QPushButton* defaultsButton() const { return m_defaults; }

public slots:
    void accept() override;
    // Puts the defaults into the fields; the record changes only with OK.
    void putDefaults();

private:
    // The generator's multiplier and addend when they may be stored: numbers, a multiplier
    // other than 0, and a period short of 2^31 only when the user takes it knowingly.
    bool readGeneratorFields(std::uint32_t& multiplier, std::uint32_t& addend);
    void refuse(QLineEdit* field, const QString& text);

    Settings& m_settings;
    QLineEdit* m_decodePrefix = nullptr;
    QLineEdit* m_cipherSuffix = nullptr;
    QLineEdit* m_asciiSuffix = nullptr;
    QLineEdit* m_multiplier = nullptr;
    QLineEdit* m_addend = nullptr;
    QCheckBox* m_consumeKey = nullptr;
    QCheckBox* m_deleteSources = nullptr;
    QCheckBox* m_authenticate = nullptr;
    QPushButton* m_defaults = nullptr;
};

// True when the generator with these parameters runs through all 2^31 states before it repeats:
// modulo a power of two that needs an odd addend and a multiplier one more than a multiple of 4.
bool HasFullPeriod(std::uint32_t multiplier, std::uint32_t addend);

// A text field's value for the record: at most 31 characters, and no more than 31 bytes of UTF-8
// so that the stored value reads back whole.
std::string SettingText(const QString& text);

} // namespace qm
