/*
 * Supplies the German wording for key-check results and runs a key check from the key generator.
 * The check goes through the session's gradeKey with a progress window whose sink formats each
 * progress step. A message box then shows the formatted grades followed by the key's fingerprint
 * text. If gradeKey fails, there is a beep and an error box instead.
 */
#include "ui/KeyCheckCommand.h"

#include "keygen/KeyCheck.h"
#include "keygen/KeyCheckText.h"
#include "ops/KeySession.h"
#include "ui/KeyShareCommands.h"
#include "ui/KeyWizardUi.h"
#include "ui/ProgressSinkAdapter.h"
#include "ui/Strings.h"

namespace qm {

namespace {

constexpr int kProgressWidth = 400;
constexpr int kProgressHeight = 150;

// Converts a Strings entry into the std::string the keygen formatter works with.
std::string text(Str id)
{
    return Text(id).toStdString();
}

} // namespace

KeyCheckWords GermanKeyCheckWords()
{
    KeyCheckWords words;
    words.heading = text(Str::KeyCheckHeading);
    words.testNames = {text(Str::KeyCheckEntropy), text(Str::KeyCheckChiSquare),         text(Str::KeyCheckMean),
                       text(Str::KeyCheckPi),      text(Str::KeyCheckSerialCorrelation), text(Str::KeyCheckFips),
                       text(Str::KeyCheckRepeats), text(Str::KeyCheckOwnGenerator),      text(Str::KeyCheckFfRuns)};
    words.grades = {text(Str::GradeGood), text(Str::GradeSuspect), text(Str::GradeBad), text(Str::GradeTooShort)};
    words.verdict = text(Str::KeyCheckVerdict);
    words.disclaimer = text(Str::KeyCheckDisclaimer);
    words.columns = false; // a message box's proportional font cannot line up columns
    return words;
}

void RunKeyCheck(QWidget* owner, KeyWizardUi& ui, KeySession& session, const std::string& keyPath)
{
    KeyCheckResult result;
    bool checked = false;
    {
        ProgressScope progress(owner->window(), Text(Str::KeyCheckProgressTitle), kProgressWidth, kProgressHeight);
        // The path is converted once and captured by value for every progress update.
        const QString path = QString::fromStdString(keyPath);
        checked = session.gradeKey(
            keyPath, std::nullopt, result,
            ProgressSinkFor<KeyCheckProgress>(progress.window(), [path](const KeyCheckProgress& p) {
                // A total of zero gives 0 rather than a division by zero. For example, done 512 of
                // total 2048 gives 25.0, shown as "25 %" with no decimals.
                const double percent =
                    p.total > 0 ? 100.0 * static_cast<double>(p.done) / static_cast<double>(p.total) : 0.0;
                return Text(Str::KeyCheckProgressText, path) +
                       QStringLiteral("\n%1 / %2 (%3 %)").arg(p.done).arg(p.total).arg(percent, 0, 'f', 0);
            }));
    }
    if (!checked) {
        ui.beep();
        ui.showMessage(owner, Text(Str::KeyNotProcessed), Text(Str::ErrorCaption), MessageIcon::Error);
        return;
    }
    // A check stopped through the progress window ends quietly, with no result box.
    if (result.stopped)
        return;
    ui.showMessage(owner,
                   QString::fromStdString(FormatKeyCheck(result, GermanKeyCheckWords())) +
                       FingerprintText(session, keyPath),
                   Text(Str::KeyCheckCaption), MessageIcon::None);
}

} // namespace qm
