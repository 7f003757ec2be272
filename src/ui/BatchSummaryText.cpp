#include "ui/BatchSummaryText.h"

#include "ops/KeyHistory.h"
#include "ui/Strings.h"

#include <QStringList>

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

BatchNote BatchSummaryText(const BatchSummary& summary)
{
    const QString folder =
        summary.severalFolders ? Text(Str::SummarySeveralFolders) : QString::fromStdString(summary.folder);
    const bool stopped = !summary.stoppedFile.empty();
    QStringList parts;
    // After a stop in the first file "no file written" would only crowd out what the stop cost.
    if (summary.written == 0 && !stopped)
        parts << Text(Str::SummaryNoFile);
    else if (summary.written == 1)
        parts << Text(Str::SummaryOneFile, folder);
    else if (summary.written > 1)
        parts << Text2(Str::SummaryFiles, QString::number(summary.written), folder);
    // Mostly every file written was verified; the note then needs no second count.
    if (summary.verified > 0)
        parts << (summary.verified == summary.written ? Text(Str::SummaryAllVerified)
                                                      : Text(Str::SummaryVerified, QString::number(summary.verified)));
    if (stopped) {
        // The name alone keeps the note short; the progress window named the whole path. The pad
        // reserved for the stopped file stays reserved: some of it may have been read.
        const QString name = QString::fromStdString(std::filesystem::path(summary.stoppedFile).filename().string());
        parts << (summary.stoppedPad > 0 ? Text2(Str::SummaryStoppedPad, name,
                                                 QString::fromStdString(FormatByteCount(summary.stoppedPad)).trimmed())
                                         : Text(Str::SummaryStopped, name));
    }
    return {parts.join(QLatin1Char(' ')), summary.severalFolders ? QString() : folder};
}

} // namespace qm
