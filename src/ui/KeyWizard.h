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
struct Settings;

class KeyWizard : public QWizard {
    Q_OBJECT
public:
    enum PageId { FilePageId, SourcesPageId, RefinePageId };

    // Starts on the first page with no key path.
    KeyWizard(Settings& settings, KeyWizardUi& ui, QWidget* owner);

    const std::string& keyPath() const { return m_keyPath; }
    void setKeyPath(std::string path) { m_keyPath = std::move(path); }

    Settings& settings() { return m_settings; }
    KeyWizardUi& ui() { return m_ui; }

    KeyFilePage* filePage() const { return m_filePage; }
    KeySourcesPage* sourcesPage() const { return m_sourcesPage; }
    KeyRefinePage* refinePage() const { return m_refinePage; }

private:
    void pageEntered(int id);

    Settings& m_settings;
    KeyWizardUi& m_ui;
    std::string m_keyPath;
    KeyFilePage* m_filePage = nullptr;
    KeySourcesPage* m_sourcesPage = nullptr;
    KeyRefinePage* m_refinePage = nullptr;
};

// Command "&Schlüssel Generator ..": runs the wizard over the main window, then shows "Bereit.".
// The key history and the settings file stay untouched; a new key becomes current only when the
// user chooses it in the main window.
void RunKeyWizard(CommandHost& host);
void RunKeyWizard(CommandHost& host, KeyWizardUi& ui);

} // namespace qm
