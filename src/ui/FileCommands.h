#pragma once
// The window side of the file commands: batch encryption (2008 to 2011), conversion (2006,
// 2007) and the self-test (2026). The procedures themselves live below the windows and reach
// the user only through the BatchUi port that this class implements with Qt dialogs.

#include "files/MessageIcon.h"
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
    std::optional<std::vector<std::string>> chooseFiles(BatchKind kind, const FileChoice& choice) override;
    std::optional<std::string_view> askPassword() override;
    void discardPassword() override;
    bool askDeleteSources(std::size_t count) override;
    bool decryptDespiteDoubt(const std::string& file, Doubt reason) override;
    bool acceptPlainForm(const std::string& file) override;
    bool continueAfterFailure(const std::string& file, const Message& failure) override;
    void batchStarted(BatchKind kind, std::size_t count, unsigned workers) override;
    void fileStarted(std::size_t index, const std::string& file) override;
    void fileEnded(std::size_t index, FileEnd end) override;
    bool progress(const ProgressSnapshot& snapshot) override;
    bool stopRequested() override;
    void reportFailure(const std::string& file, const Message& failure) override;
    void reportWarning(const std::string& file, const Message& warning) override;
    void warnReuse(const std::string& file, const std::string& ranges) override;
    void reportRefusal(const Message& message) override;
    void reportShortage(std::int64_t needed, const KeyRecord& key) override;
    void reportLedgerRefusal(const Message& message) override;
    void reportSettingsNotSaved(const std::string& settingsPath) override;
    void batchDone(const BatchSummary& summary) override;

private:
    void runCrypt(CryptCommand command);
    void runCryptOn(CryptCommand command, std::vector<std::string> paths);
    // Binary or ASCII-6-bit encryption for given files; nothing when the user cancels.
    std::optional<CryptCommand> askEncryptionKind();
    // Boxes stand over the progress window while it is open, as the main window is disabled then.
    QWidget* dialogParent() const;
    // defaultButton: the one Enter presses (none given: Qt's choice, the first).
    int showBox(const QString& text, const QString& caption, MessageIcon icon, int buttons, int defaultButton = 0);
    void showMessage(const QString& text, const QString& caption, MessageIcon icon);
    void progressClose();
    void endWaitCursor();
    // The progress window's text for the files in work.
    void showInWork(const std::vector<std::string>& names);

    CommandHost& m_host;
    SecretBuffer m_password;
    QPointer<ProgressWindow> m_progress;
    ProgressThrottle m_blockThrottle;
    BatchKind m_kind = BatchKind::Encrypt;
    unsigned m_workers = 1;
    std::vector<std::string> m_inWork; // the files the progress window names
    bool m_waitCursor = false;
    // Taken by the next file choice in place of the file dialog.
    std::optional<std::vector<std::string>> m_givenFiles;
};

void InstallFileCommands(MainDialog& window);

} // namespace qm
