#include "ui/HelpDialog.h"

#include "ops/PadRecord.h"
#include "ui/Icons.h"
#include "ui/Strings.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace qm {

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(Str::HelpTitle));
    setWindowIcon(AppIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_browser = new QTextBrowser(this);
    m_browser->setOpenLinks(false);
    // The state folder where this run really keeps it, escaped: a path may hold "<" or "&".
    m_browser->setHtml(Text(Str::HelpText, QFile::decodeName(PadRecordFolder().c_str()).toHtmlEscaped()));
    m_browser->setAccessibleName(Text(Str::HelpTitle));
    // Read with the keyboard: the arrows and Page Up/Down scroll, Tab moves on to "Schließen".
    m_browser->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    m_browser->setTabChangesFocus(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(Text(Str::CloseButton));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_browser, 1);
    column->addWidget(buttons);
    resize(560, 520);
    m_browser->setFocus();
}

} // namespace qm
