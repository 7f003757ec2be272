#include "ui/KeyWizard.h"

#include "ops/KeyHistory.h"
#include "ops/KeySession.h"
#include "ui/CommandHost.h"
#include "ui/DesktopKeyWizardUi.h"
#include "ui/Icons.h"
#include "ui/KeyFilePage.h"
#include "ui/KeyRefinePage.h"
#include "ui/KeySourceList.h"
#include "ui/KeySourcesPage.h"
#include "ui/KeyWizardUi.h"
#include "ui/Strings.h"

namespace qm {

namespace {

constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 420;

} // namespace

KeyWizard::KeyWizard(KeySession& session, KeyWizardUi& ui, QWidget* owner)
    : QWizard(owner), m_session(session), m_ui(ui)
{
    setWindowTitle(Text(Str::MainTitle));
    setWindowIcon(QIcon(KeyPicture(32)));
    setWizardStyle(QWizard::ClassicStyle);
    setButtonText(QWizard::BackButton, QString::fromUtf8("< Zur&ück"));
    setButtonText(QWizard::NextButton, QStringLiteral("&Weiter >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("&Fertig stellen"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Abbrechen"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    m_filePage = new KeyFilePage(*this);
    m_sourcesPage = new KeySourcesPage(*this);
    m_refinePage = new KeyRefinePage(*this);
    setPage(FilePageId, m_filePage);
    setPage(SourcesPageId, m_sourcesPage);
    setPage(RefinePageId, m_refinePage);
    setStartId(FilePageId);

    connect(this, &QWizard::currentIdChanged, this, &KeyWizard::pageEntered);
}

void KeyWizard::pageEntered(int id)
{
    if (auto* entered = qobject_cast<KeyWizardPage*>(page(id)))
        entered->entered();
}

void KeyWizard::accept()
{
    if (!m_keyWritten)
        m_ui.showMessage(this, Text(Str::NoKeyCreated), Text(Str::AttentionCaption), MessageIcon::None);
    QWizard::accept();
}

void KeyWizard::reject()
{
    if (!m_keyWritten && m_sourcesPage->sourceList()->count() > 0 &&
        !m_ui.askYesNo(this, Text(Str::DiscardSourcesQuestion), Text(Str::AttentionCaption)))
        return;
    QWizard::reject();
}

Settings& KeyWizard::settings()
{
    return m_session.settings();
}

void RunKeyWizard(CommandHost& host)
{
    DesktopKeyWizardUi ui;
    RunKeyWizard(host, ui);
}

void RunKeyWizard(CommandHost& host, KeyWizardUi& ui)
{
    std::string written;
    {
        KeyWizard wizard(host.session(), ui, host.ownerWindow());
        wizard.exec();
        if (wizard.keyWritten())
            written = wizard.keyPath();
    }
    if (!written.empty())
        ChooseKeyFile(host.settings(), written, host.settingsPath(), host); // shows "Bereit." too
    host.setStatus(Str::Ready);
}

} // namespace qm
