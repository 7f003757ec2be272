#include "ui/BatchSummaryText.h"

#include "ui/Strings.h"

#include <filesystem>

namespace qm {

namespace {

// A text with two "%s": the first gets first, the second second.
QString Text2(Str id, const QString& first, const QString& second)
{
    QString text = Text(id, first);
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, second);
    return text;
}

} // namespace

QString BatchSummaryText(const BatchSummary& summary)
{
    const QString folder =
        summary.severalFolders ? Text(Str::SummarySeveralFolders) : QString::fromStdString(summary.folder);
    QString text = summary.written == 0   ? Text(Str::SummaryNoFile)
                   : summary.written == 1 ? Text(Str::SummaryOneFile, folder)
                                          : Text2(Str::SummaryFiles, QString::number(summary.written), folder);
    if (!summary.stoppedFile.empty()) {
        // The name alone keeps the note short; the progress window named the whole path.
        const QString name = QString::fromStdString(std::filesystem::path(summary.stoppedFile).filename().string());
        text += QLatin1Char(' ');
        text += summary.stoppedPad > 0 ? Text2(Str::SummaryStoppedPad, name, QString::number(summary.stoppedPad))
                                       : Text(Str::SummaryStopped, name);
    }
    return text;
}

} // namespace qm
