/*
 * Third step of the key generator: a grid of commands for mixing, normalizing, statistics,
 * checking and sharing the key named in the wizard. Mixing and normalizing follow one order:
 * refuse a partly used key, let a dialog take the parameters from the settings, run the session's
 * operation under a progress window that formats each progress value as text, then turn the
 * outcome into a status text or an error message. Statistics, check and share are handed to shared
 * helpers with the wizard's ui, session and key path. The page changes no settings itself.
 */
#include "ui/KeyRefinePage.h"

#include "app/Settings.h"
#include "files/FileUtil.h"
#include "ops/ByteCountText.h"
#include "ops/KeyRefine.h"
#include "ops/KeySession.h"
#include "ui/KeyCheckCommand.h"
#include "ui/KeyShareCommands.h"
#include "ui/KeyStatisticsBoxes.h"
#include "ui/KeyWizard.h"
#include "ui/KeyWizardUi.h"
#include "ui/MixDialog.h"
#include "ui/NormalizeDialog.h"
#include "ui/ProgressSinkAdapter.h"
#include "ui/Strings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Size of the progress window used by both mixing and normalizing.
constexpr int kProgressWidth = 400;
constexpr int kProgressHeight = 150;

// One row of the grid: the wrapped explanation in column 0, the button in column 1. The button is
// returned for connecting.
QPushButton* AddCommandRow(QGridLayout* grid, int row, const QString& explanation, const QString& button,
                           QWidget* parent)
{
    auto* label = new QLabel(explanation, parent);
    label->setWordWrap(true);
    auto* command = new QPushButton(button, parent);
    // Not auto-default, so Enter keeps pressing the wizard's own default button instead of
    // whichever command has focus.
    command->setAutoDefault(false);
    // A common minimum width keeps the buttons of all rows the same size.
    command->setMinimumWidth(110);
    // The explanation stands beside the button, not on it.
    command->setAccessibleDescription(label->text());
    grid->addWidget(label, row, 0);
    grid->addWidget(command, row, 1);
    return command;
}

} // namespace

KeyRefinePage::KeyRefinePage(KeyWizard& wizard)
    : KeyWizardPage(wizard, QString::fromUtf8("Schlüsselgenerator: Schlüssel mischen und normalisieren"),
                    WizardPicture::KeyRefine)
{
    content()->addWidget(new QLabel(QString::fromUtf8("3. Schlüssel mischen und normalisieren"), this));
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(new QLabel(QString::fromUtf8("Schlüssel: "), this), 0, Qt::AlignTop);
    m_keyLine = makePathLabel(QStringLiteral("???"));
    keyRow->addWidget(m_keyLine, 1);
    content()->addLayout(keyRow);
    content()->addSpacing(16);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(16);
    // Only the explanation column stretches, so the spare width goes to the texts and the buttons
    // keep their size.
    grid->setColumnStretch(0, 1);
    m_mix = AddCommandRow(grid, 0, QString::fromUtf8("Schlüssel mischen und gleichmässig verteilen."),
                          QStringLiteral("&Mischen"), this);
    m_normalize = AddCommandRow(grid, 1, QString::fromUtf8("Schlüsselwiederholungen eliminieren."),
                                QStringLiteral("&Normalisieren"), this);
    m_statistics = AddCommandRow(grid, 2, QString::fromUtf8("Statistik über Schlüssel ermitteln."),
                                 QStringLiteral("Statistik"), this);
    // The key check stands beside the statistics: both only read the key.
    m_check = new QPushButton(QString::fromUtf8("Schlüssel &prüfen"), this);
    m_check->setAutoDefault(false);
    m_check->setMinimumWidth(110);
    // Column 2 is used in row 2 only; the other rows leave it empty.
    grid->addWidget(m_check, 2, 2);
    // A pad for two is handed over once the key is finished: mixing after it would change the copy.
    m_share = AddCommandRow(grid, 3, Text(Str::KeyShareExplanation), Text(Str::KeyShareButton), this);
    content()->addLayout(grid);
    content()->addStretch();

    connect(m_mix, &QPushButton::clicked, this, &KeyRefinePage::mix);
    connect(m_normalize, &QPushButton::clicked, this, &KeyRefinePage::normalize);
    connect(m_statistics, &QPushButton::clicked, this, &KeyRefinePage::showStatistics);
    connect(m_check, &QPushButton::clicked, this, &KeyRefinePage::checkKey);
    connect(m_share, &QPushButton::clicked, this, &KeyRefinePage::shareKey);
}

void KeyRefinePage::entered()
{
    const std::string& keyPath = m_wizard.keyPath();
    // The size is read from the file on each entry, so a key written or extended on the previous
    // page shows its present length.
    m_keyLine->setText(QString::fromStdString(keyPath + " (" + FormatByteCount(FileSize(keyPath)) + ")"));
}

void KeyRefinePage::mix()
{
    if (refusePartlyUsedKey())
        return;
    Settings& settings = m_wizard.settings();
    MixDialog dialog(settings, this);
    // A rejected dialog ends here, before any progress window or run.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A copy, as in key writing: the run keeps its path even if the wizard's value changes while
    // progress pumps events.
    const std::string keyPath = m_wizard.keyPath();
    // The scope lives to the end of the method, so its window can still be asked whether it was
    // cancelled after the run.
    ProgressScope progress(window(), Text(Str::MixKeyTitle), kProgressWidth, kProgressHeight);
    const RefineOutcome outcome =
        m_wizard.session().mixKey(keyPath, ProgressSinkFor<MixProgress>(progress.window(), [](const MixProgress& p) {
                                      return QString::fromStdString(FormatMixProgress(p));
                                  }));
    showRefineOutcome(outcome, progress.window()->cancelled(), Str::KeyMixed);
}

void KeyRefinePage::normalize()
{
    if (refusePartlyUsedKey())
        return;
    Settings& settings = m_wizard.settings();
    NormalizeDialog dialog(settings, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string keyPath = m_wizard.keyPath();
    ProgressScope progress(window(), Text(Str::NormalizeKeyTitle), kProgressWidth, kProgressHeight);
    const RefineOutcome outcome = m_wizard.session().normalizeKey(
        keyPath, ProgressSinkFor<EliminationProgress>(progress.window(), [](const EliminationProgress& p) {
            return QString::fromStdString(FormatEliminationProgress(p));
        }));
    showRefineOutcome(outcome, progress.window()->cancelled(), Str::KeyNormalized);
}

void KeyRefinePage::showStatistics()
{
    ShowKeyStatistics(this, m_wizard.ui(), m_wizard.session(), m_wizard.keyPath());
}

bool KeyRefinePage::refusePartlyUsedKey()
{
    // Asked before the numbers are: a partly used key is refused by the run as well.
    const std::int64_t position = RefinableKeyUsedUpTo(m_wizard.settings(), m_wizard.keyPath());
    // Zero means nothing of the key has been used; any other value is the position reported to the
    // user.
    if (position == 0)
        return false;
    reportPartlyUsed(position);
    return true;
}

void KeyRefinePage::reportPartlyUsed(std::int64_t position)
{
    m_wizard.ui().beep();
    m_wizard.ui().showMessage(this, Text(Str::KeyPartlyUsed, QString::number(position)), Text(Str::ErrorCaption),
                              MessageIcon::Error);
}

void KeyRefinePage::showRefineOutcome(const RefineOutcome& outcome, bool stopped, Str done)
{
    // Only Done and PartlyUsed return inside the switch; Failed, and any value outside the enum,
    // reach the failure report below.
    switch (outcome.result) {
    case RefineResult::Done:
        // A stop is no failure, but the key is only partly done: the outcome says so.
        showOutcome(Text(stopped ? Str::OperationCancelled : done));
        return;
    case RefineResult::PartlyUsed:
        // The position comes from the run itself, for a key found partly used only while it ran.
        reportPartlyUsed(outcome.usedUpTo);
        return;
    case RefineResult::Failed:
        break;
    }
    reportFailure();
}

void KeyRefinePage::checkKey()
{
    RunKeyCheck(this, m_wizard.ui(), m_wizard.session(), m_wizard.keyPath());
}

void KeyRefinePage::shareKey()
{
    ShareKeyFromWizard(this, m_wizard.ui(), m_wizard.session(), m_wizard.keyPath());
}

void KeyRefinePage::reportFailure()
{
    // The outcome text is cleared first, so a success from an earlier run does not stay shown
    // beside the error.
    showOutcome(QString());
    m_wizard.ui().beep();
    m_wizard.ui().showMessage(this, Text(Str::KeyNotProcessed), Text(Str::ErrorCaption), MessageIcon::None);
}

} // namespace qm
