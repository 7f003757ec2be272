#pragma once
// The window side of the file commands: batch encryption (2008 to 2011), conversion (2006,
// 2007) and the self-test (2026). The procedures themselves live below the windows and reach
// the user only through the BatchUi port that this class implements with Qt dialogs.

#include "files/ProgressThrottle.h"
#include "ops/CryptBatch.h"
#include "ui/ProgressWindow.h"
#include "ui/SecretBuffer.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace qm {

class CommandHost;
class MainDialog;

class FileCommands : public QObject, public BatchUi {
    Q_OBJECT
public:
    FileCommands(CommandHost& host, QObject* parent);
    ~FileCommands() override;

    void OnEncryptFiles();
    void OnDecryptFiles();
    void OnEncryptFilesAscii6();
    void OnDecryptFilesAscii6();
    void OnConvertToAscii6();
    void OnConvertFromAscii6();
    void OnSelfTest();

    // Files given from outside the file dialog (command line, file manager, a drop on the
    // window): cipher files are decrypted, ASCII-6-bit files decrypted from text, and for any
    // other files the user chooses binary or ASCII-6-bit encryption. Each group runs the same
    // batch as its menu command, with these files in place of the file dialog's choice.
    void OpenGivenFiles(const std::vector<std::string>& paths);

    // BatchUi
    std::string text(Str id, const std::string& argument) override;
    std::optional<std::vector<std::string>> chooseFiles(const std::string& title, const FileChoice& choice) override;
    std::optional<std::string_view> askPassword() override;
    void discardPassword() override;
    bool askYesNo(const std::string& text, const std::string& caption, MessageIcon icon) override;
    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
    void beep() override;
    void progressOpen(const std::string& title) override;
    void progressSetText(const std::string& text) override;
    bool progressPump() override;
    bool progressBlock(std::int64_t done, std::int64_t total) override;
    void progressClose() override;
    void beginWaitCursor() override;
    void endWaitCursor() override;
    void setStatus(const std::string& text) override;
    void showSummary(const BatchSummary& summary) override;
    void fillKeyBox() override;
    void reportLedgerRefusal(const PadFaultMessage& message, std::int64_t needed, bool reservation) override;

private:
    void runCrypt(CryptCommand command);
    // The key check's report: when key has fewer unconsumed bytes than needed, the user is told
    // and the result is true.
    bool reportKeyShortage(std::int64_t needed, const KeyRecord& key);
    void runCryptOn(CryptCommand command, std::vector<std::string> paths);
    // Binary or ASCII-6-bit encryption for given files; nothing when the user cancels.
    std::optional<CryptCommand> askEncryptionKind();
    // Boxes stand over the progress window while it is open, as the main window is disabled then.
    QWidget* dialogParent() const;
    // defaultButton: the one Enter presses (none given: Qt's choice, the first).
    int showBox(const std::string& text, const std::string& caption, MessageIcon icon, int buttons,
                int defaultButton = 0);

    CommandHost& m_host;
    SecretBuffer m_password;
    QPointer<ProgressWindow> m_progress;
    ProgressThrottle m_blockThrottle;
    int m_waitCursor = 0;
    // Taken by the next file choice in place of the file dialog.
    std::optional<std::vector<std::string>> m_givenFiles;
};

// Routes the commands 2006 to 2011 and 2026 of the window to a FileCommands that the window owns;
// the window calls it once while it routes its commands.
void InstallFileCommands(MainDialog& window);

} // namespace qm
