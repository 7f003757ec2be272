#include "ui/KeyStatisticsBoxes.h"

#include "files/CollectFiles.h"
#include "keygen/KeyStatistics.h"
#include "keygen/StatisticsText.h"
#include "ui/KeyWizardUi.h"
#include "ui/Strings.h"

#include <QApplication>

namespace qm {

void ShowKeyStatistics(QWidget* owner, KeyWizardUi& ui, const std::string& keyPath)
{
    KeyStatistics data;
    KeyStatistics histogram;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A folder opens for reading on this system but holds no key: it beeps as a missing key does.
    const bool collected = !IsDirectory(keyPath) && CollectKeyStatistics(keyPath, data, &histogram);
    QApplication::restoreOverrideCursor();
    if (!collected) {
        ui.beep();
        return;
    }
    ui.showMessage(owner, QString::fromStdString(FormatDataStatistics(data)), Text(Str::DataStatisticsTitle),
                   MessageIcon::None);
    ui.showMessage(owner, QString::fromStdString(FormatHistogramStatistics(histogram)),
                   Text(Str::HistogramStatisticsTitle), MessageIcon::None);
}

} // namespace qm
