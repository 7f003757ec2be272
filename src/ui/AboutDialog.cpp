/*
 * Builds the modal information box. It shows the application icon, the program's name and maker
 * line, an OK button that accepts the dialog, and the licence and warranty notices from the shared
 * text table. Everything sits on one grid whose size is fixed to its contents.
 */
#include "ui/AboutDialog.h"

#include "ui/Icons.h"
#include "ui/Strings.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace qm {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("Info über Vexo-Quillmark"));
    setWindowIcon(AppIcon());
    // Setting the flags replaces the default set, so the frame offers a title and a close button
    // and nothing else.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto* name = new QLabel(QStringLiteral("Vexo - Quillmark Version 1.0"), this);
    auto* maker = new QLabel(QString::fromUtf8("© Quillmark-Projekt. Verschlüsselung mit Einmal-Schlüsseln."), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The two paragraphs of notices: the licence and the warranty it excludes.
    auto* notice1 = new QLabel(Text(Str::AboutLicence), this);
    auto* notice2 = new QLabel(Text(Str::AboutWarranty), this);
    // As plain text, nothing in the notices is ever taken for rich-text markup.
    notice1->setTextFormat(Qt::PlainText);
    notice2->setTextFormat(Qt::PlainText);
    notice1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice1->setWordWrap(true);
    notice2->setWordWrap(true);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    // The icon spans rows 0 and 1 beside the name and maker lines, and each notice below spans all
    // three columns.
    grid->addWidget(icon, 0, 0, 2, 1);
    grid->addWidget(name, 0, 1);
    grid->addWidget(ok, 0, 2);
    grid->addWidget(maker, 1, 1);
    grid->addWidget(notice1, 2, 0, 1, 3);
    grid->addWidget(notice2, 3, 0, 1, 3);
    // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // Wrapped paragraphs need a width to wrap to.
    notice1->setMinimumWidth(380);
    notice2->setMinimumWidth(380);
    ok->setFocus();
}

} // namespace qm
