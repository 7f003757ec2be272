/*
 * Reads a key file's statistics through the session and shows them in two plain message boxes,
 * first the byte statistics followed by the key's fingerprint text, then the histogram statistics.
 */
#include "ui/KeyStatisticsBoxes.h"

#include "keygen/StatisticsText.h"
#include "ops/KeySession.h"
#include "ui/KeyShareCommands.h"
#include "ui/KeyWizardUi.h"
#include "ui/Strings.h"

#include <QApplication>

namespace qm {

void ShowKeyStatistics(QWidget* owner, KeyWizardUi& ui, const KeySession& session, const std::string& keyPath)
{
    KeyStatistics data;
    KeyStatistics histogram;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A folder or a pipe holds no key: it beeps as a missing key does.
    const bool collected = session.keyStatistics(keyPath, data, histogram);
    // The cursor is restored before either branch, so neither the beep nor the message boxes come
    // up under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!collected) {
        ui.beep();
        return;
    }
    ui.showMessage(owner, QString::fromStdString(FormatDataStatistics(data)) + FingerprintText(session, keyPath),
                   Text(Str::DataStatisticsTitle), MessageIcon::None);
    // Shown only after the first box is closed.
    ui.showMessage(owner, QString::fromStdString(FormatHistogramStatistics(histogram)),
                   Text(Str::HistogramStatisticsTitle), MessageIcon::None);
}

} // namespace qm
