/*
 * Builds the settings form over a Settings record held by reference and writes the record only
 * from accept. The fields start from the record; putDefaults refills them from DefaultSettings and
 * the generator constants without touching the record. accept checks the naming fields for path
 * separators first, then the generator fields through readGeneratorFields, which may ask about a
 * short period. Only when every check passes are the texts cut by SettingText and the switches
 * stored as 0 or 1. Each refusal beeps, warns and selects the offending field, and the dialog
 * stays open.
 */
#include "ui/SettingsDialog.h"

#include "app/Settings.h"
#include "engine/Random.h"
#include "files/NamingSettings.h"
#include "ui/Icons.h"
#include "ui/Strings.h"
#include "ui/UnsignedField.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <limits>

namespace qm {

namespace {

// Adds a labelled line edit in one grid row; the label's buddy link lets its & mnemonic move focus
// to the field.
QLineEdit* AddField(QGridLayout* grid, int row, const QString& label, const std::string& value, QWidget* parent)
{
    auto* field = new QLineEdit(QString::fromStdString(value), parent);
    field->setMinimumWidth(160);
    auto* caption = new QLabel(label, parent);
    caption->setBuddy(field);
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
    return field;
}

} // namespace

bool HasFullPeriod(std::uint32_t multiplier, std::uint32_t addend)
{
    // Example: multiplier 5 with addend 1 passes; multiplier 7 (7 mod 4 is 3) fails with any
    // addend, and so does an even addend such as 2.
    return multiplier % 4 == 1 && addend % 2 == 1;
}

std::string SettingText(const QString& text)
{
    std::string result;
    int characters = 0;
    // Walks the text by code point, so a character outside the basic plane is never split into
    // halves.
    for (const char32_t c : text.toUcs4()) {
        const std::string next = QString::fromUcs4(&c, 1).toStdString();
        // The loop stops at the character limit, or before a character whose UTF-8 would pass the
        // byte limit. Example: with a limit of 31 and a text of twenty two-byte characters such as
        // ä, the 15th character brings the total to 30 bytes, the 16th would make 32, so 15
        // characters are kept.
        if (characters == static_cast<int>(kMaxSettingText) || result.size() + next.size() > kMaxSettingText)
            break;
        result += next;
        ++characters;
    }
    return result;
}

SettingsDialog::SettingsDialog(Settings& settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    setWindowTitle(QStringLiteral("Einstellungen"));
    setWindowIcon(AppIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout;
    m_decodePrefix = AddField(grid, 0, QString::fromUtf8("Dateipräfix für &Entschlüsselung/Dekodierung:"),
                              settings.DecodePrefix, this);
    m_cipherSuffix =
        AddField(grid, 1, QString::fromUtf8("Dateiendung für &Verschlüsselung:"), settings.CipherSuffix, this);
    m_asciiSuffix =
        AddField(grid, 2, QString::fromUtf8("Dateiendung für &ASCII-6-Bit Kodierung:"), settings.AsciiSuffix, this);
    m_multiplier = AddField(grid, 3, QStringLiteral("Zufallszahlengenerator: &Multiplikand:"),
                            std::to_string(settings.RndMul), this);
    m_addend =
        AddField(grid, 4, QStringLiteral("Zufallszahlengenerator: &Summand:"), std::to_string(settings.RndAdd), this);
    // The validator only lets up to ten digits be typed; a ten-digit value above 2^32-1 still
    // passes it and is left to ReadUnsignedField.
    for (QLineEdit* number : {m_multiplier, m_addend})
        number->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), number));

    m_consumeKey = new QCheckBox(QString::fromUtf8("Schlüssel nach dem Verbrauchen löschen"), this);
    // The record keeps its switches as integers; any nonzero value shows as checked.
    m_consumeKey->setChecked(settings.ConsumeKey != 0);
    m_deleteSources = new QCheckBox(QString::fromUtf8("Quell-Dateien nach Operation &löschen"), this);
    m_deleteSources->setChecked(settings.DeleteafterOperation != 0);
    m_authenticate = new QCheckBox(
        QString::fromUtf8("Verschlüsselte Daten au&thentisieren (nicht mit dem Standardformat lesbar)"), this);
    m_authenticate->setToolTip(
        QString::fromUtf8("Hängt an jede Verschlüsselung eine Prüfsumme (Poly1305) an: Beim Entschlüsseln wird jede\n"
                          "Änderung der Daten erkannt, bevor etwas gespeichert oder Schlüssel gelöscht wird.\n"
                          "Kostet 32 Schlüsselbytes je Nachricht. Der Empfänger braucht Quillmark mit dieser Form;\n"
                          "Programme, die nur das Standardformat lesen, können die Daten nicht entschlüsseln.\n"
                          "Das Entschlüsseln erkennt beide Formen von selbst."));
    m_authenticate->setChecked(settings.Authenticate != 0);
    grid->addWidget(m_consumeKey, 5, 0, 1, 2);
    grid->addWidget(m_deleteSources, 6, 0, 1, 2);
    grid->addWidget(m_authenticate, 7, 0, 1, 2);

    auto* line = new QFrame(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_defaults = new QPushButton(QStringLiteral("&Standardwerte"), this);
    // No button is auto-default, so Enter in a field presses only OK, the single default button.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    m_defaults->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SettingsDialog::reject);
    connect(m_defaults, &QPushButton::clicked, this, &SettingsDialog::putDefaults);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_defaults);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(line);
    column->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);

    m_decodePrefix->setFocus();
}

void SettingsDialog::putDefaults()
{
    const Settings defaults = DefaultSettings();
    m_decodePrefix->setText(QString::fromStdString(defaults.DecodePrefix));
    m_cipherSuffix->setText(QString::fromStdString(defaults.CipherSuffix));
    m_asciiSuffix->setText(QString::fromStdString(defaults.AsciiSuffix));
    m_multiplier->setText(QString::number(kDefaultRndMul));
    m_addend->setText(QString::number(kDefaultRndAdd));
    // These two switches are turned off directly; only authenticate is taken from the defaults
    // record.
    m_consumeKey->setChecked(false);
    m_deleteSources->setChecked(false);
    m_authenticate->setChecked(defaults.Authenticate != 0);
}

void SettingsDialog::refuse(QLineEdit* field, const QString& text)
{
    QApplication::beep();
    QMessageBox::warning(this, Text(Str::ErrorCaption), text);
    // Focus and the selection go back to the refused field, so the user can retype it at once.
    field->setFocus();
    field->selectAll();
}

bool SettingsDialog::readGeneratorFields(std::uint32_t& multiplier, std::uint32_t& addend)
{
    // The multiplier is checked before the addend, so only the first problem is reported.
    const auto readMultiplier = ReadUnsignedField(m_multiplier->text());
    if (!readMultiplier || *readMultiplier == 0) {
        // A multiplier of 0 makes every pseudo-random key byte 0.
        refuse(m_multiplier, Text(Str::MultiplierInvalid));
        return false;
    }
    const auto readAddend = ReadUnsignedField(m_addend->text());
    if (!readAddend) {
        refuse(m_addend, Text(Str::AddendInvalid));
        return false;
    }
    multiplier = *readMultiplier;
    addend = *readAddend;
    // A full period is accepted without asking; otherwise the user is asked, with No as the
    // default, so Enter keeps the dialog open.
    if (HasFullPeriod(multiplier, addend))
        return true;
    QMessageBox question(QMessageBox::Warning, Text(Str::AttentionCaption), Text(Str::ShortPeriodQuestion),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() == QMessageBox::Yes)
        return true;
    // On No, nothing is stored and the multiplier gets focus for another value.
    m_multiplier->setFocus();
    return false;
}

void SettingsDialog::accept()
{
    // A separator would put outputs into another folder: the dialog stays open until it is gone.
    for (QLineEdit* field : {m_decodePrefix, m_cipherSuffix, m_asciiSuffix}) {
        // HoldsPathSeparator is given the field's text as UTF-8.
        if (HoldsPathSeparator(field->text().toStdString())) {
            refuse(field, Text(Str::NamingFieldHasSeparator));
            return;
        }
    }
    std::uint32_t multiplier = 0;
    std::uint32_t addend = 0;
    if (!readGeneratorFields(multiplier, addend))
        return;
    // Nothing reaches the record until every check has passed, so a refusal leaves the record
    // unchanged.
    m_settings.DecodePrefix = SettingText(m_decodePrefix->text());
    m_settings.CipherSuffix = SettingText(m_cipherSuffix->text());
    m_settings.AsciiSuffix = SettingText(m_asciiSuffix->text());
    m_settings.RndMul = multiplier;
    m_settings.RndAdd = addend;
    m_settings.DeleteafterOperation = m_deleteSources->isChecked() ? 1 : 0;
    m_settings.ConsumeKey = m_consumeKey->isChecked() ? 1 : 0;
    m_settings.Authenticate = m_authenticate->isChecked() ? 1 : 0;
    // The dialog closes as accepted only after the record is filled.
    QDialog::accept();
}

} // namespace qm
