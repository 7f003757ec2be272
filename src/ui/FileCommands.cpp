#include "ui/FileCommands.h"

#include "app/Settings.h"
#include "files/BatchTexts.h"
#include "files/ConvertBatch.h"
#include "files/GivenFiles.h"
#include "files/OutputNaming.h"
#include "ops/KeySession.h"
#include "ops/SelfTest.h"
#include "ui/BatchSummaryText.h"
#include "ui/CommandHost.h"
#include "ui/CommandIds.h"
#include "ui/MainDialog.h"
#include "ui/MessageBoxIcon.h"
#include "ui/ProgressWindow.h"
#include "ui/Strings.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace qm {

namespace {

// The size of the file commands' progress window, outer pixels.
constexpr int kBatchProgressWidth = 400;
constexpr int kBatchProgressHeight = 130;

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// A box must show the normal cursor even while the batch holds the wait cursor.
class CursorPause {
public:
    explicit CursorPause(bool waiting) : m_waiting(waiting)
    {
        if (m_waiting)
            QApplication::restoreOverrideCursor();
    }
    ~CursorPause()
    {
        if (m_waiting)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    CursorPause(const CursorPause&) = delete;
    CursorPause& operator=(const CursorPause&) = delete;

private:
    bool m_waiting;
};

// In test builds only: with QUILLMARK_BATCH_TRACE naming a file, each batch that starts on given
// files appends its title and files there: lets a test that starts the installed program see
// which batch began, since the password dialog that follows cannot be watched from outside.
void TraceGivenFiles(const std::string& title, const std::vector<std::string>& paths)
{
#ifndef QUILLMARK_TEST_HOOKS
    (void)title, (void)paths;
#else
    const char* tracePath = std::getenv("QUILLMARK_BATCH_TRACE");
    if (!tracePath || !*tracePath)
        return;
    if (std::FILE* trace = std::fopen(tracePath, "a")) {
        std::fprintf(trace, "%s\n", title.c_str());
        for (const std::string& path : paths)
            std::fprintf(trace, "  %s\n", path.c_str());
        std::fclose(trace);
    }
#endif
}

} // namespace

FileCommands::FileCommands(CommandHost& host, QObject* parent) : QObject(parent), m_host(host) {}

FileCommands::~FileCommands()
{
    progressClose();
    endWaitCursor();
}

void FileCommands::OnEncryptFiles()
{
    runCrypt(CryptCommand::EncryptFiles);
}

void FileCommands::OnDecryptFiles()
{
    runCrypt(CryptCommand::DecryptFiles);
}

void FileCommands::OnEncryptFilesAscii6()
{
    runCrypt(CryptCommand::EncryptFilesAscii6);
}

void FileCommands::OnDecryptFilesAscii6()
{
    runCrypt(CryptCommand::DecryptFilesAscii6);
}

void FileCommands::OnConvertToAscii6()
{
    m_host.session().runConvertBatch(ConvertDirection::ToAscii6, m_host.session().batchSettings(), *this);
}

void FileCommands::OnConvertFromAscii6()
{
    m_host.session().runConvertBatch(ConvertDirection::FromAscii6, m_host.session().batchSettings(), *this);
}

void FileCommands::OnSelfTest()
{
    m_host.session().runSelfTest(*this);
}

void FileCommands::runCrypt(CryptCommand command)
{
    m_host.session().runCryptBatch(command, m_host.session().batchSettings(), *this);
}

void FileCommands::OpenGivenFiles(const std::vector<std::string>& paths)
{
    GivenFiles sorted = SortGivenFiles(paths, m_host.session().batchSettings());
    if (!sorted.cipher.empty())
        runCryptOn(CryptCommand::DecryptFiles, std::move(sorted.cipher));
    if (!sorted.ascii6.empty())
        runCryptOn(CryptCommand::DecryptFilesAscii6, std::move(sorted.ascii6));
    if (!sorted.plain.empty()) {
        // No key, a key too short for the first file or an output folder that cannot be written
        // is said before the form and the password are asked.
        if (!m_host.session().checkCryptBatch(CryptCommand::EncryptFiles, m_host.session().batchSettings(),
                                              sorted.plain, *this))
            return;
        if (const std::optional<CryptCommand> command = askEncryptionKind())
            runCryptOn(*command, std::move(sorted.plain));
    }
}

void FileCommands::runCryptOn(CryptCommand command, std::vector<std::string> paths)
{
    m_givenFiles = std::move(paths);
    runCrypt(command);
    m_givenFiles.reset();
}

std::optional<CryptCommand> FileCommands::askEncryptionKind()
{
    QMessageBox box(QMessageBox::Question, Text(Str::EncryptFilesTitle),
                    Text(Str::GivenFilesEncryptQuestion, FromUtf8(m_host.settings().CipherSuffix)),
                    QMessageBox::NoButton, m_host.ownerWindow());
    box.setTextFormat(Qt::PlainText);
    QPushButton* binary = box.addButton(Text(Str::GivenFilesBinaryButton), QMessageBox::AcceptRole);
    QPushButton* ascii6 = box.addButton(Text(Str::GivenFilesAscii6Button), QMessageBox::AcceptRole);
    box.addButton(Text(Str::CancelButton), QMessageBox::RejectRole);
    box.setDefaultButton(binary);
    box.exec();
    if (box.clickedButton() == binary)
        return CryptCommand::EncryptFiles;
    if (box.clickedButton() == ascii6)
        return CryptCommand::EncryptFilesAscii6;
    return std::nullopt;
}

QWidget* FileCommands::dialogParent() const
{
    return m_progress ? static_cast<QWidget*>(m_progress.data()) : m_host.ownerWindow();
}

namespace {

QString TextOf(const Message& message)
{
    return Text(message.id, FromUtf8(message.argument));
}

} // namespace

std::optional<std::vector<std::string>> FileCommands::chooseFiles(BatchKind kind, const FileChoice& choice)
{
    m_kind = kind;
    const QString title = Text(TextsOf(kind).fileDialogTitle);
    if (m_givenFiles) {
        std::vector<std::string> given = std::move(*m_givenFiles);
        m_givenFiles.reset();
        TraceGivenFiles(title.toStdString(), given);
        return given;
    }
    const std::string filter = MakeSuffixFilter(Text(choice.description).toStdString(), choice.suffix);
    QFileDialog dialog(dialogParent(), title, QString(), FileDialogFilter(FromUtf8(filter)));
    dialog.setFileMode(QFileDialog::ExistingFiles); // as many files as the user picks
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    std::vector<std::string> paths;
    for (const QString& path : dialog.selectedFiles())
        paths.push_back(QFile::encodeName(path).toStdString());
    return paths;
}

std::optional<std::string_view> FileCommands::askPassword()
{
    if (!m_host.askPassword(m_password)) {
        // A file encryption or decryption cancelled at its password says so with a beep.
        if (UsesKey(m_kind))
            m_host.beep();
        return std::nullopt;
    }
    return m_password.view();
}

void FileCommands::discardPassword()
{
    m_password.wipe();
}

int FileCommands::showBox(const QString& text, const QString& caption, MessageIcon icon, int buttons, int defaultButton)
{
    const CursorPause pause(m_waitCursor);
    QMessageBox box(BoxIcon(icon), caption, text, static_cast<QMessageBox::StandardButtons>(buttons), dialogParent());
    // A file path may hold "<" or "&lt;"; the text is shown exactly as it stands, never as markup.
    box.setTextFormat(Qt::PlainText);
    if (defaultButton)
        box.setDefaultButton(static_cast<QMessageBox::StandardButton>(defaultButton));
    return box.exec();
}

void FileCommands::showMessage(const QString& text, const QString& caption, MessageIcon icon)
{
    showBox(text, caption, icon, QMessageBox::Ok);
}

bool FileCommands::askDeleteSources(std::size_t)
{
    return showBox(Text(Str::DeleteSourcesQuestion), Text(Str::DeleteCaption), MessageIcon::Question,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool FileCommands::decryptDespiteDoubt(const std::string& file, Doubt)
{
    m_host.beep();
    // Going on against a likely wrong password: Enter says no.
    return showBox(Text(Str::ImplausibleKeyOffset, FromUtf8(file)), Text(Str::AttentionCaption), MessageIcon::Warning,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool FileCommands::acceptPlainForm(const std::string& file)
{
    m_host.beep();
    // Giving up the source and the pad of an unauthenticated file: Enter says no.
    return showBox(Text(Str::NotAuthenticatedQuestion, FromUtf8(file)), Text(Str::WarningCaption), MessageIcon::Warning,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool FileCommands::continueAfterFailure(const std::string&, const Message& failure)
{
    m_host.beep();
    return showBox(TextOf(failure), Text(Str::ErrorCaption), MessageIcon::Error, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void FileCommands::batchStarted(BatchKind kind, std::size_t, unsigned workers)
{
    m_kind = kind;
    m_workers = workers;
    m_inWork.clear();
    progressClose();
    m_progress = ProgressOpen(m_host.ownerWindow(), true, Text(TextsOf(kind).progressTitle), QString());
    // The file commands' progress window has one size, outer pixels.
    ProgressResize(m_progress, kBatchProgressWidth, kBatchProgressHeight);
    // Every file command shows its file's percentage: the bar is there from the start, so the
    // window is laid out with it before it appears.
    if (m_progress)
        m_progress->setPercent(0);
    // The self-test only reads: it keeps the normal cursor.
    if (kind != BatchKind::SelfTest && !m_waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
    }
}

void FileCommands::showInWork(const std::vector<std::string>& names)
{
    ProgressSetText(m_progress, Text(TextsOf(m_kind).fileInWork, FromUtf8(ListInWork(names))));
    m_inWork = names;
    m_blockThrottle.restart();
}

void FileCommands::fileStarted(std::size_t, const std::string& file)
{
    // Side by side the window names the files in work, from the progress.
    if (m_workers <= 1)
        showInWork({file});
}

void FileCommands::fileEnded(std::size_t, FileEnd) {}

bool FileCommands::progress(const ProgressSnapshot& snapshot)
{
    if (!m_progress)
        return false;
    if (!snapshot.inWork.empty() && snapshot.inWork != m_inWork)
        showInWork(snapshot.inWork);
    if (!m_blockThrottle.due())
        return m_progress->cancelled();
    m_progress->setPercent(PercentDone(snapshot.done, snapshot.total));
    return m_progress->pump();
}

bool FileCommands::stopRequested()
{
    return ProgressPump(m_progress);
}

void FileCommands::reportFailure(const std::string&, const Message& failure)
{
    m_host.beep();
    showMessage(TextOf(failure), Text(m_kind == BatchKind::SelfTest ? Str::TestResultCaption : Str::ErrorCaption),
                MessageIcon::Error);
}

void FileCommands::reportWarning(const std::string&, const Message& warning)
{
    // A source kept instead of deleted is told under the deletion's caption.
    const bool kept =
        warning.id == Str::SourceIsLink || warning.id == Str::SourceHardLinked || warning.id == Str::OutputNotInPlace;
    showMessage(TextOf(warning), Text(kept ? Str::DeleteCaption : Str::WarningCaption), MessageIcon::Warning);
}

void FileCommands::warnReuse(const std::string&, const std::string& ranges)
{
    showMessage(Text(Str::PadReused, FromUtf8(ranges)), Text(Str::WarningCaption), MessageIcon::Warning);
}

void FileCommands::reportRefusal(const Message& message)
{
    m_host.beep();
    showMessage(TextOf(message), Text(Str::ErrorCaption), MessageIcon::Error);
}

void FileCommands::reportShortage(std::int64_t needed, const KeyRecord& key)
{
    if (!KeyIsShort(needed, key))
        return;
    m_host.setStatus(Str::KeyShortageStatus);
    // With no key at all there is nothing to extend: the user has to make one first.
    showMessage(Text(key.path.empty() ? Str::NoKeyYet : Str::KeyShortage), Text(Str::AttentionCaption),
                MessageIcon::Error);
}

void FileCommands::reportLedgerRefusal(const Message& message)
{
    m_host.beep();
    showMessage(TextOf(message), Text(Str::ErrorCaption), MessageIcon::Error);
}

void FileCommands::reportSettingsNotSaved(const std::string& settingsPath)
{
    m_host.beep();
    showMessage(Text(Str::SettingsNotSaved, FromUtf8(settingsPath)), Text(Str::AttentionCaption), MessageIcon::Warning);
}

void FileCommands::batchDone(const BatchSummary& summary)
{
    endWaitCursor();
    progressClose();
    if (summary.kind == BatchKind::SelfTest) {
        if (summary.cancelled)
            m_host.setStatus(Str::OperationCancelled);
        else if (summary.started && summary.failed == 0)
            showMessage(Text(Str::TestPassed), Text(Str::TestResultCaption), MessageIcon::Information);
        m_host.refreshKeyBox();
        return;
    }
    // A conversion reads no key, so its key box stays as it is.
    if (UsesKey(summary.kind) || summary.started)
        m_host.setStatus(summary.cancelled ? Str::OperationCancelled : Str::Ready);
    if (UsesKey(summary.kind))
        m_host.refreshKeyBox();
    if (summary.started) {
        const BatchNote note = BatchSummaryText(summary);
        m_host.setNote(note.text, note.folder);
    }
}

void FileCommands::progressClose()
{
    ProgressClose(m_progress);
    m_progress = nullptr;
}

void FileCommands::endWaitCursor()
{
    if (!m_waitCursor)
        return;
    m_waitCursor = false;
    QApplication::restoreOverrideCursor();
}

void InstallFileCommands(MainDialog& window)
{
    auto* commands = new FileCommands(window, &window);
    const std::pair<int, void (FileCommands::*)()> routes[] = {
        {CmdToAscii6, &FileCommands::OnConvertToAscii6},
        {CmdFromAscii6, &FileCommands::OnConvertFromAscii6},
        {CmdEncryptFiles, &FileCommands::OnEncryptFiles},
        {CmdDecryptFiles, &FileCommands::OnDecryptFiles},
        {CmdEncryptFilesAscii6, &FileCommands::OnEncryptFilesAscii6},
        {CmdDecryptFilesAscii6, &FileCommands::OnDecryptFilesAscii6},
        {CmdSelfTest, &FileCommands::OnSelfTest},
    };
    for (const auto& [id, handler] : routes)
        window.setCommandHandler(id, [commands, handler = handler] { (commands->*handler)(); });
    window.setFilesHandler([commands](const std::vector<std::string>& paths) { commands->OpenGivenFiles(paths); });
}

} // namespace qm
