#include "ui/KeyStatisticsBoxes.h"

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
    const bool collected = CollectKeyStatistics(keyPath, data, &histogram);
    QApplication::restoreOverrideCursor();
    if (!collected) {
        ui.beep();
        return;
    }
    ui.showMessage(owner, QString::fromStdString(FormatDataStatistics(data)), Text(Str::DataStatisticsTitle),
                   BoxIcon::None);
    ui.showMessage(owner, QString::fromStdString(FormatHistogramStatistics(histogram)),
                   Text(Str::HistogramStatisticsTitle), BoxIcon::None);
}

} // namespace qm
