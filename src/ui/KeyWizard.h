#pragma once
// The key generator: three pages that name a key file, assemble it from key sources, and mix,
// normalize and measure it. The wizard carries the key file's path from page to page; all work on
// the file happens in the pages' commands.

#include <QWizard>

#include <string>

namespace qm {

class CommandHost;
class KeyFilePage;
class KeyRefinePage;
class KeySourcesPage;
class KeyWizardUi;
class KeySession;
struct Settings;

class KeyWizard : public QWizard {
    Q_OBJECT
public:
    enum PageId { FilePageId, SourcesPageId, RefinePageId };

    // Starts on the first page with no key path.
    KeyWizard(KeySession& session, KeyWizardUi& ui, QWidget* owner);

    const std::string& keyPath() const { return m_keyPath; }
    void setKeyPath(std::string path) { m_keyPath = std::move(path); }

    // A key file was written (created or extended) during this run.
    bool keyWritten() const { return m_keyWritten; }
    void noteKeyWritten() { m_keyWritten = true; }

    KeySession& session() { return m_session; }
    Settings& settings();
    KeyWizardUi& ui() { return m_ui; }

    KeyFilePage* filePage() const { return m_filePage; }
    KeySourcesPage* sourcesPage() const { return m_sourcesPage; }
    KeyRefinePage* refinePage() const { return m_refinePage; }

public slots:
    // "Fertig stellen" says so when no key was made.
    void accept() override;
    // Escape, "Abbrechen" and the close box ask before listed sources are dropped unused.
    void reject() override;

private:
    void pageEntered(int id);

    KeySession& m_session;
    KeyWizardUi& m_ui;
    std::string m_keyPath;
    bool m_keyWritten = false;
    KeyFilePage* m_filePage = nullptr;
    KeySourcesPage* m_sourcesPage = nullptr;
    KeyRefinePage* m_refinePage = nullptr;
};

// Command "&Schlüssel Generator ..": runs the wizard over the main window, then shows "Bereit.".
// A key written during the run becomes the current key, as if chosen with the browse button
// (history and settings file saved); otherwise the history stays untouched.
void RunKeyWizard(CommandHost& host);
void RunKeyWizard(CommandHost& host, KeyWizardUi& ui);

} // namespace qm
