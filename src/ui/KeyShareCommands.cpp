/*
 * Desktop commands for a pad shared by two: handing a copy over from the wizard, taking the half a
 * key's mark names, destroying the current key, and a fingerprint line. Each command calls one
 * session operation and turns its status into a message through a switch. Half failures reuse the
 * reservation failure texts by wrapping the half's status and path as a reservation result. After
 * a change of key state the window's key box is refreshed before anything is said.
 */
#include "ui/KeyShareCommands.h"

#include "ops/KeySession.h"
#include "ops/LedgerMessages.h"
#include "ui/KeyWizardUi.h"
#include "ui/MainDialog.h"
#include "ui/Strings.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

namespace qm {

namespace {

QString Path(const std::string& path)
{
    return QString::fromStdString(path);
}

// Only called for a status other than Shared; Shared gives empty text.
QString ShareFailureText(const ShareResult& result)
{
    switch (result.status) {
    case ShareStatus::KeyUnusable:
        return Text(Str::KeyNotProcessed);
    case ShareStatus::KeyUsed:
        return Text(Str::KeyShareUsed);
    case ShareStatus::TargetExists:
        return Text(Str::KeyShareTargetExists, Path(result.failedPath));
    case ShareStatus::CopyFailed:
    case ShareStatus::MarkFailed:
        return Text(Str::KeyShareFailed, Path(result.failedPath));
    case ShareStatus::CopyDiffers:
        return Text(Str::KeyShareFailed, Path(result.copyPath));
    case ShareStatus::HalfFailed:
        // A half already in use is reported with the same text as a used key.
        if (result.half.change == HalfChange::HalfInUse)
            return Text(Str::KeyShareUsed);
        {
            const PadFaultMessage failure = ReserveFailureMessage({result.half.status, result.half.failedPath, 0, {}});
            return Text(failure.id, Path(failure.argument));
        }
    case ShareStatus::Shared:
        break;
    }
    return {};
}

} // namespace

QString FingerprintText(const KeySession& session, const std::string& keyPath)
{
    const std::optional<std::string> fingerprint = session.fingerprint(keyPath);
    // No fingerprint, as when the key cannot be read, gives an empty line rather than an error.
    return fingerprint ? Text(Str::FingerprintLine, Path(*fingerprint)) : QString();
}

void ShareKeyFromWizard(QWidget* owner, KeyWizardUi& ui, KeySession& session, const std::string& keyPath)
{
    const QString folder = ui.chooseFolder(owner, Text(Str::KeyShareFolderTitle));
    if (folder.isEmpty())
        return;
    // The wait cursor covers only the blocking copy and check; it is restored before any message
    // box.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The folder goes over as its local file name bytes, so a name that is not UTF-8 still reaches
    // the file system.
    const ShareResult result = session.shareKey(keyPath, QFile::encodeName(folder).toStdString());
    QApplication::restoreOverrideCursor();
    if (result.status != ShareStatus::Shared) {
        ui.beep();
        ui.showMessage(owner, ShareFailureText(result), Text(Str::KeyShareCaption), MessageIcon::Error);
        return;
    }
    ui.showMessage(owner,
                   Text(Str::KeyShared, Path(result.copyPath)) + QStringLiteral("\n\n") +
                       Text(Str::FingerprintLine, Path(result.fingerprint)),
                   Text(Str::KeyShareCaption), MessageIcon::Information);
}

MarkMessage MarkOutcomeMessage(const MarkResult& result)
{
    switch (result.outcome) {
    case MarkOutcome::Taken:
        return {Text(result.mark.half == PadHalf::First ? Str::KeyHalfFromMarkFirst : Str::KeyHalfFromMarkSecond) +
                    QStringLiteral("\n\n") + Text(Str::FingerprintLine, Path(result.mark.fingerprint)),
                MessageIcon::Information};
    case MarkOutcome::Mismatch:
        return {Text(Str::KeyMarkMismatch, Path(result.markPath)), MessageIcon::Warning};
    case MarkOutcome::Failed: {
        const PadFaultMessage failure = ReserveFailureMessage({result.half.status, result.half.failedPath, 0, {}});
        return {Text(failure.id, Path(failure.argument)), MessageIcon::Error};
    }
    case MarkOutcome::NoMark:
    case MarkOutcome::KeyUsed:
        break;
    }
    // NoMark and KeyUsed give empty text, so TakeHalfFromMark says nothing for them.
    return {};
}

void TakeHalfFromMark(MainDialog& window)
{
    const MarkResult result = window.session().takeHalfFromMark();
    // Settings are saved only when a half was taken; the key box is refreshed on every outcome.
    if (result.outcome == MarkOutcome::Taken && !window.session().save())
        window.reportSettingsNotSaved();
    window.refreshKeyBox();
    const MarkMessage said = MarkOutcomeMessage(result);
    if (said.text.isEmpty())
        return;
    // Warnings and errors beep; the information message of a taken half does not.
    if (said.icon != MessageIcon::Information)
        window.beep();
    window.message(said.text, Text(Str::KeyShareCaption), said.icon);
}

void DestroyCurrentKey(MainDialog& window)
{
    if (window.settings().keyCount <= 0)
        return;
    // A copy, because the path is still shown in the messages after destroyKey and the refresh
    // have run.
    const std::string keyPath = window.settings().keys[0].path;
    if (!window.askYesNo(Text(Str::KeyDestroyQuestion, Path(keyPath)), Text(Str::KeyDestroyCaption),
                         MessageIcon::Warning))
        return;
    // Filled in by destroyKey; read only when the key was destroyed.
    bool saved = true;
    const DestroyStatus status = window.session().destroyKey(keyPath, saved);
    window.refreshKeyBox();
    switch (status) {
    case DestroyStatus::Destroyed:
        window.setStatus(Text(Str::KeyDestroyed, Path(keyPath)).toStdString());
        if (!saved)
            window.reportSettingsNotSaved();
        return;
    case DestroyStatus::NotOwnFile:
        window.beep();
        window.message(Text(Str::KeyDestroyNotOwn, Path(keyPath)), Text(Str::ErrorCaption), MessageIcon::Error);
        return;
    case DestroyStatus::Failed:
        break;
    }
    window.beep();
    window.message(Text(Str::KeyDestroyFailed, Path(keyPath)), Text(Str::ErrorCaption), MessageIcon::Error);
}

} // namespace qm
