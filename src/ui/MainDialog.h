#pragma once
// The program's one top-level window: the editor, the buttons that encrypt and decrypt its
// text, the key box with its browse button, the status line and the menu. Every menu item and
// button runs one command, routed by its number.

#include "app/Settings.h"
#include "ops/KeySession.h"
#include "ui/CommandHost.h"
#include "ui/EditorCommands.h"
#include "ui/EditorCryptCommands.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenuBar;
class QPushButton;

namespace qm {

class TextEditor;

class MainDialog : public QDialog, public CommandHost {
    Q_OBJECT
public:
    // Works on the process-wide settings; the window's rectangle is read from and written to
    // the INI file at settingsPath.
    MainDialog(Settings& settings, std::string settingsPath, QWidget* parent = nullptr);

    // Runs the command or control with this number; commands that have no handler beep.
    void runCommand(int id);
    // Routes a command to a handler, replacing the one it had.
    void setCommandHandler(int id, std::function<void()> handler);

    // Files given on the command line or dropped on the window: each goes to the file command
    // its name asks for, in place of that command's file dialog.
    void openFiles(const std::vector<std::string>& paths);
    void setFilesHandler(std::function<void(const std::vector<std::string>&)> handler);

    // Enables the menu items that depend on the editor's state, as each opening of a menu does.
    void updateMenuState();

    QAction* action(int commandId) const;
    QWidget* control(int controlId) const;
    TextEditor* editor() const { return m_editor; }
    QComboBox* keyBox() const { return m_keyBox; }
    QLabel* statusLine() const { return m_status; }
    QLabel* noteLine() const { return m_note; }
    QMenuBar* menuBar() const { return m_menuBar; }
    // The area below the menu bar in which the controls are laid out.
    QWidget* clientArea() const { return m_client; }

    // KeyUi
    void setKeyLines(const std::vector<std::string>& lines) override;
    void setStatus(const std::string& text) override;
    void setNote(const QString& text, const QString& shortenable = {}) override;
    void beep() override;
    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
    using CommandHost::setStatus;

    // CommandHost
    QWidget* ownerWindow() override { return this; }
    KeySession& session() override { return m_session; }
    Settings& settings() override { return m_settings; }
    const std::string& settingsPath() const override { return m_settingsPath; }
    void refreshKeyBox() override;
    bool askPassword(SecretBuffer& output) override;
    bool askYesNo(const QString& text, const QString& caption, MessageIcon icon) override;
    QString chooseFileToOpen(const QString& title, const QString& filter, const QString& initial) override;
    QString chooseFileToSave(const QString& title, const QString& filter, const QString& defaultSuffix) override;

public slots:
    // Every way out of the window ends here: the rectangle is stored first.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void routeCommands();
    void layOut(int cx, int cy);
    // Fits the note into the status line's room right of its text, shortened in the middle.
    void placeNote();
    void restoreWindowRect();
    // True when the frame was known and the window now has the stored outer size.
    bool applyOuterRect();
    // True when the window may close: nothing unkept in the editor, or the user lets it go.
    bool mayDiscardText();
    // "Verschlüsseln": the editor's text encrypted in place, marked as not yet saved or copied.
    void encryptEditorText();
    void browseKeyFile();
    void keyLineChosen(int index);
    void runSettingsDialog();
    void runAboutDialog();
    void runHelp();

    Settings& m_settings;
    std::string m_settingsPath;
    KeySession m_session;
    WindowRect m_outerRect;
    bool m_frameAdjusted = false;

    QMenuBar* m_menuBar = nullptr;
    QWidget* m_client = nullptr;
    TextEditor* m_editor = nullptr;
    QLabel* m_picture = nullptr;
    QPushButton* m_encrypt = nullptr;
    QPushButton* m_decrypt = nullptr;
    QPushButton* m_exit = nullptr;
    QLabel* m_keyLabel = nullptr;
    QComboBox* m_keyBox = nullptr;
    QPushButton* m_browse = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_note = nullptr; // inside the status line, on its right
    QString m_noteText;
    QString m_noteShortenable;

    std::unique_ptr<EditorCommands> m_editorCommands;
    std::unique_ptr<EditorCryptCommands> m_cryptCommands;
    // The key box's lines as bytes: a key path that is not UTF-8 has no text that gives it back.
    std::vector<std::string> m_keyLines;
    std::map<int, QAction*> m_actions;
    std::map<int, std::function<void()>> m_handlers;
    std::function<void(const std::vector<std::string>&)> m_filesHandler;
    bool m_openingFiles = false;
};

// A filter of the form "description|pattern|...|" in the form the file dialogs take; "(*.*)"
// becomes "(*)", so that names without a dot are listed too.
QString FileDialogFilter(const QString& pairs);

} // namespace qm
