#include "ui/KeyFilePage.h"

#include "app/Settings.h"
#include "ops/KeySession.h"
#include "ui/KeyWizard.h"
#include "ui/KeyWizardUi.h"
#include "ui/Strings.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

KeyFilePage::KeyFilePage(KeyWizard& wizard)
    : KeyWizardPage(wizard, QString::fromUtf8("Schlüsselgenerator: Dateiname festlegen"), WizardPicture::KeyName)
{
    content()->addWidget(new QLabel(QString::fromUtf8("1. Dateiname für die Schlüsseldatei definieren:"), this));
    content()->addSpacing(12);
    content()->addWidget(new QLabel(QStringLiteral("Dateiname:"), this));
    m_path = makePathLabel(QStringLiteral("<kein Name definiert>"));
    m_path->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    content()->addWidget(m_path);
    m_browse = new QPushButton(QStringLiteral("&Durchsuchen .."), this);
    m_browse->setAutoDefault(false);
    m_browse->setAccessibleDescription(Text(Str::AccKeyFileBrowseDescription));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_browse);
    content()->addLayout(row);
    content()->addStretch();
    connect(m_browse, &QPushButton::clicked, this, &KeyFilePage::browse);
}

bool KeyFilePage::isComplete() const
{
    return !m_wizard.keyPath().empty();
}

void KeyFilePage::browse()
{
    const Settings& settings = m_wizard.settings();
    // The current key's folder, not its name: a new key made under that name would replace it.
    const QString current = settings.keyCount > 0
                                ? QFileInfo(QString::fromStdString(settings.keys[0].path)).absolutePath() + "/"
                                : QString();
    const QString chosen = m_wizard.ui().chooseKeyFile(this, current);
    if (chosen.isEmpty())
        return;
    const std::string path = QFile::encodeName(chosen).toStdString();
    // The history stores the name between double quotes, one a line: such a key could be made
    // but never chosen as the current key.
    if (path.find_first_of("\"\r\n") != std::string::npos) {
        m_wizard.ui().beep();
        m_wizard.ui().showMessage(this, Text(Str::KeyNameUnstorable), Text(Str::ErrorCaption), MessageIcon::Error);
        return;
    }
    // A longer name could be written here but never chosen as the current key afterwards.
    if (path.size() > kMaxKeyPathLength) {
        m_wizard.ui().beep();
        m_wizard.ui().showMessage(this, Text(Str::KeyPathTooLong, QString::number(kMaxKeyPathLength)),
                                  Text(Str::ErrorCaption), MessageIcon::Error);
        return;
    }
    // A key that served messages would leave every one of them undecryptable once replaced.
    if (QFileInfo::exists(chosen) && m_wizard.session().keyInUse(path)) {
        m_wizard.ui().beep();
        if (!m_wizard.ui().askYesNo(this, Text(Str::KeyInUseReplaceQuestion, chosen), Text(Str::AttentionCaption)))
            return;
    }
    m_path->setText(chosen);
    m_wizard.setKeyPath(path);
    emit completeChanged();
}

} // namespace qm
