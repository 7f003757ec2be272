#include "ui/BatchSummaryText.h"

#include "ops/ByteCountText.h"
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

// The name alone keeps the note short; the progress window named the whole path.
QString NameOf(const std::string& path)
{
    return QString::fromStdString(std::filesystem::path(path).filename().string());
}

// What a stop cost, one entry a file: "c1.bin: 238.4 MB, c2.bin: 238.4 MB Schlüssel verbraucht."
// The pad reserved for a stopped file stays reserved: some of it may have been read. Past three
// files the rest are counted with their sum.
QString StoppedText(const std::vector<StoppedFile>& stopped)
{
    constexpr std::size_t kNamed = 3;
    const auto size = [](std::int64_t bytes) { return QString::fromStdString(FormatByteCount(bytes)).trimmed(); };
    QStringList names;
    std::int64_t rest = 0;
    for (std::size_t i = 0; i < stopped.size(); ++i) {
        if (i < kNamed)
            names << NameOf(stopped[i].path);
        else
            rest += stopped[i].pad;
    }
    const std::size_t more = stopped.size() > kNamed ? stopped.size() - kNamed : 0;
    if (stopped.front().pad <= 0) {
        if (more > 0)
            names << QStringLiteral("+%1").arg(more);
        return Text(Str::SummaryStopped, names.join(QStringLiteral(", ")));
    }
    if (stopped.size() == 1)
        return Text2(Str::SummaryStoppedPad, names[0], size(stopped[0].pad));
    QStringList costs;
    for (qsizetype i = 0; i < names.size(); ++i)
        costs << names[i] + QStringLiteral(": ") + size(stopped[static_cast<std::size_t>(i)].pad);
    if (more > 0)
        costs << QStringLiteral("+%1: ").arg(more) + size(rest);
    return Text(Str::SummaryStoppedCosts, costs.join(QStringLiteral(", ")));
}

} // namespace

BatchNote BatchSummaryText(const BatchSummary& summary)
{
    const QString folder =
        summary.severalFolders ? Text(Str::SummarySeveralFolders) : QString::fromStdString(summary.folder);
    const bool stopped = !summary.stopped.empty();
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
    if (summary.unauthenticated > 0)
        parts << Text(Str::SummaryUnauthenticated, QString::number(summary.unauthenticated));
    if (!summary.repeated.empty()) {
        QStringList names;
        for (const RepeatedFile& repeated : summary.repeated)
            names << NameOf(repeated.path);
        parts << Text(Str::SummaryRepeated, names.join(QStringLiteral(", ")));
    }
    if (stopped)
        parts << StoppedText(summary.stopped);
    return {parts.join(QLatin1Char(' ')), summary.severalFolders ? QString() : folder};
}

} // namespace qm
