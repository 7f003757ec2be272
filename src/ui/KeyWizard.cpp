/*
 * Builds the three-page key wizard and, once it has closed, offers the key it wrote as the current
 * key. The wizard passes each page change to that page's entered(). Finish says so when no key was
 * made, and cancelling asks before listed sources are dropped. RunKeyWizard copies out the written
 * path before the wizard is destroyed. It then compares that path with the first history entry to
 * decide whether to ask at all and which answer is the default.
 */
#include "ui/KeyWizard.h"

#include "ops/KeySession.h"
#include "platform/FileIdentity.h"
#include "ui/CommandHost.h"
#include "ui/DesktopKeyWizardUi.h"
#include "ui/Icons.h"
#include "ui/KeyFilePage.h"
#include "ui/KeyRefinePage.h"
#include "ui/KeySourceList.h"
#include "ui/KeySourcesPage.h"
#include "ui/KeyWizardUi.h"
#include "ui/Strings.h"

#include <QFile>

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
    // The page ids come from the PageId enum, so setPage ties each page to its fixed position
    // whatever the insertion order.
    setPage(FilePageId, m_filePage);
    setPage(SourcesPageId, m_sourcesPage);
    setPage(RefinePageId, m_refinePage);
    setStartId(FilePageId);

    // currentIdChanged also fires after Back, so entered() runs again each time a page becomes
    // current.
    connect(this, &QWizard::currentIdChanged, this, &KeyWizard::pageEntered);
}

void KeyWizard::pageEntered(int id)
{
    // A null page, or one not derived from KeyWizardPage, is skipped by the cast.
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
    // Asks only when nothing was written and the list holds sources; a No answer returns, so the
    // wizard stays open.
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
    // The wizard lives in its own block and is gone before the key is chosen; only a copy of its
    // path survives.
    std::string written;
    {
        KeyWizard wizard(host.session(), ui, host.ownerWindow());
        wizard.exec();
        if (wizard.keyWritten())
            written = wizard.keyPath();
    }
    if (written.empty()) {
        host.setStatus(Str::Ready);
        return;
    }
    // A key made for someone else must not silently become the key the next message is
    // encrypted with: asked, "Nein" the default while another key is current.
    const Settings& settings = host.settings();
    // With no key listed, otherCurrent and alreadyCurrent are both false, so the question comes
    // with Yes as default. If keys[0] is this file, no question is asked. If keys[0] is another
    // file, both names are shown and No is the default.
    const bool otherCurrent = settings.keyCount > 0 && !SameFile(settings.keys[0].path, written);
    const bool alreadyCurrent = settings.keyCount > 0 && !otherCurrent;
    if (!alreadyCurrent) {
        QString details = Text(Str::NewKeyNamed, QFile::decodeName(written.c_str()));
        if (otherCurrent)
            details += QLatin1Char('\n') + Text(Str::CurrentKeyNamed, QFile::decodeName(settings.keys[0].path.c_str()));
        if (ui.askUseNewKey(host.ownerWindow(), details, !otherCurrent))
            host.session().chooseKeyFile(written, host);
    }
    host.setStatus(Str::Ready);
    // Read again because chooseKeyFile may have changed the first entry; the note is set after the
    // status.
    if (host.settings().keyCount > 0) {
        const QString current = QFile::decodeName(host.settings().keys[0].path.c_str());
        host.setNote(Text(Str::CurrentKeyNamed, current), current);
    }
}

} // namespace qm
