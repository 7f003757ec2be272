#pragma once
// The main window's key box. Its list shows each key's line as it stands; the closed box is too
// narrow for a long path, so it shows the line with the folders' middle left out, keeping what
// matters in sight: the file name and "position / size". The tooltip holds the whole line.

#include <QComboBox>

class QFontMetrics;

namespace qm {

class KeyBox : public QComboBox {
    Q_OBJECT
public:
    explicit KeyBox(QWidget* parent);

    // The text the closed box shows for its current line (or its hint when it has none).
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The width the closed box has for its text.
    int textWidth() const;
    void currentLineChanged();
};

// A key box line "path (position / size, percent%)" fitted into width: whole when it fits; else
// the folders elided in their middle ("/home/…/keys/gemeinsam.pad (…)"), then a long file name
// in its middle down to 16 characters ("…/schluessel…tausch.pad (…)"), then the share ("(2.0 KB
// / 1.0 MB…)"), then the file name further; " (position / size" stays as long as any of the line
// fits.
QString ElideKeyLine(const QString& line, const QFontMetrics& metrics, int width);

} // namespace qm
