#pragma once
// "Hilfe" (F1): a short guide to the program in German, inside the program, so that a first
// key and a first message need no manual.

#include <QDialog>

class QTextBrowser;

namespace qm {

class HelpDialog : public QDialog {
    Q_OBJECT
public:
    explicit HelpDialog(QWidget* parent);

    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser = nullptr;
};

} // namespace qm
