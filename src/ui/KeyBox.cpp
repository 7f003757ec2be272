#include "ui/KeyBox.h"

#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace qm {

namespace {

const QChar kEllipsis(0x2026);
// A file name is shortened to no fewer characters than this (its start and its end) before the
// share of "(position / size, share)" gives way.
constexpr int kReadableNameCharacters = 16;

} // namespace

QString ElideKeyLine(const QString& line, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    // A path may hold " (" itself; the label's own part is the last one.
    const qsizetype tailAt = line.lastIndexOf(QStringLiteral(" ("));
    if (tailAt <= 0)
        return metrics.elidedText(line, Qt::ElideMiddle, width);
    const QString tail = line.mid(tailAt);
    const QString path = line.left(tailAt);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folders = slash >= 0 ? path.left(slash + 1) : QString();
    const QString name = slash >= 0 ? path.mid(slash + 1) : path;
    // " (position / size" is what matters; the share and " - rd" after it may give way.
    const qsizetype comma = tail.lastIndexOf(QStringLiteral(", "));
    const QString shortTail = comma > 0 ? tail.left(comma) + kEllipsis + QLatin1Char(')') : tail;
    const QString noFolders = folders.isEmpty() ? QString() : kEllipsis + QStringLiteral("/");
    const int nameWidth = metrics.horizontalAdvance(name);

    // The folders give way first, from their middle: their start and the last one stay, and the
    // slash before the name.
    const auto withFolders = [&](const QString& end) -> QString {
        const int left = width - metrics.horizontalAdvance(end) - nameWidth;
        if (folders.isEmpty())
            return left >= 0 ? name + end : QString();
        if (left < metrics.horizontalAdvance(noFolders))
            return QString();
        const QString separator = QStringLiteral("/");
        const QString above = folders.chopped(1); // empty for a key in the root folder
        QString shown = metrics.elidedText(above, Qt::ElideMiddle, left - metrics.horizontalAdvance(separator));
        if (shown.isEmpty() && !above.isEmpty())
            shown = kEllipsis;
        return shown + separator + name + end;
    };
    // Then a long file name, from its middle, down to a readable part of it, before anything of
    // "(position / size, share)" gives way.
    const auto withShortName = [&](const QString& end) -> QString {
        const int left = width - metrics.horizontalAdvance(end) - metrics.horizontalAdvance(noFolders);
        if (left >= nameWidth)
            return noFolders + name + end;
        if (left < metrics.averageCharWidth() * kReadableNameCharacters)
            return QString();
        const QString shown = metrics.elidedText(name, Qt::ElideMiddle, left);
        return shown.isEmpty() ? QString() : noFolders + shown + end;
    };
    for (const QString& end : {tail, shortTail}) {
        if (QString shown = withFolders(end); !shown.isEmpty())
            return shown;
        if (QString shown = withShortName(end); !shown.isEmpty())
            return shown;
    }
    // Then the file name, from its middle.
    const int left = width - metrics.horizontalAdvance(shortTail) - metrics.horizontalAdvance(noFolders);
    if (left >= metrics.horizontalAdvance(kEllipsis) * 3) {
        const QString shown = metrics.elidedText(name, Qt::ElideMiddle, left);
        if (!shown.isEmpty())
            return noFolders + shown + shortTail;
    }
    // Far too narrow: as much of the line as fits, "position / size" first.
    return metrics.elidedText(kEllipsis + shortTail.mid(1), Qt::ElideRight, width);
}

KeyBox::KeyBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, &KeyBox::currentLineChanged);
}

int KeyBox::textWidth() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style draws the label a few pixels in from the field's edges.
    return std::max(0, field.width() - 4);
}

QString KeyBox::shownText() const
{
    if (currentIndex() < 0)
        return placeholderText();
    return ElideKeyLine(currentText(), fontMetrics(), textWidth());
}

void KeyBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    } else {
        option.currentText = shownText();
    }
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void KeyBox::currentLineChanged()
{
    // The whole line, as the list shows it. (With no line the window sets the hint's tooltip.)
    if (currentIndex() >= 0)
        setToolTip(currentText());
    update();
}

} // namespace qm
