#include "ui/AboutDialog.h"

#include "ui/Icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace qm {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("Info über Vexo-Quillmark"));
    setWindowIcon(AppIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto* name = new QLabel(QStringLiteral("Vexo - Quillmark Version 1.0"), this);
    auto* maker = new QLabel(QString::fromUtf8("© Quillmark-Projekt. Verschlüsselung mit Einmal-Schlüsseln."), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Two paragraphs of notices, empty in this edition.
    auto* notice1 = new QLabel(QString(), this);
    auto* notice2 = new QLabel(QString(), this);
    notice1->setWordWrap(true);
    notice2->setWordWrap(true);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    grid->addWidget(icon, 0, 0, 2, 1);
    grid->addWidget(name, 0, 1);
    grid->addWidget(ok, 0, 2);
    grid->addWidget(maker, 1, 1);
    grid->addWidget(notice1, 2, 0, 1, 3);
    grid->addWidget(notice2, 3, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    ok->setFocus();
}

} // namespace qm
