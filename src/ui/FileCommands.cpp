#include "ui/FileCommands.h"

#include "app/Settings.h"
#include "files/ConvertBatch.h"
#include "files/GivenFiles.h"
#include "files/OutputNaming.h"
#include "ops/KeyHistory.h"
#include "ops/KeySession.h"
#include "ops/PadLedger.h"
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

// The key check's status line and box come from the key history; its box must stand over the
// progress window like every other box of a running batch.
class ShortageUi : public KeyUi {
public:
    ShortageUi(CommandHost& host, FileCommands& commands) : m_host(host), m_commands(commands) {}
    std::string text(Str id, const std::string& argument) override { return m_commands.text(id, argument); }
    void setKeyLines(const std::vector<std::string>& lines) override { m_host.setKeyLines(lines); }
    void setStatus(const std::string& text) override { m_host.setStatus(text); }
    void beep() override { m_host.beep(); }
    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) override
    {
        m_commands.showMessage(text, caption, icon);
    }

private:
    CommandHost& m_host;
    FileCommands& m_commands;
};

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
    while (m_waitCursor > 0)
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

std::string FileCommands::text(Str id, const std::string& argument)
{
    return Text(id, FromUtf8(argument)).toStdString();
}

std::optional<std::vector<std::string>> FileCommands::chooseFiles(const std::string& title, const FileChoice& choice)
{
    if (m_givenFiles) {
        std::vector<std::string> given = std::move(*m_givenFiles);
        m_givenFiles.reset();
        TraceGivenFiles(title, given);
        return given;
    }
    const std::string filter = MakeSuffixFilter(text(choice.description, {}), choice.suffix);
    QFileDialog dialog(dialogParent(), FromUtf8(title), QString(), FileDialogFilter(FromUtf8(filter)));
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
    if (!m_host.askPassword(m_password))
        return std::nullopt;
    return m_password.view();
}

void FileCommands::discardPassword()
{
    m_password.wipe();
}

int FileCommands::showBox(const std::string& text, const std::string& caption, MessageIcon icon, int buttons,
                          int defaultButton)
{
    const CursorPause pause(m_waitCursor > 0);
    QMessageBox box(BoxIcon(icon), FromUtf8(caption), FromUtf8(text),
                    static_cast<QMessageBox::StandardButtons>(buttons), dialogParent());
    // A file path may hold "<" or "&lt;"; the text is shown exactly as it stands, never as markup.
    box.setTextFormat(Qt::PlainText);
    if (defaultButton)
        box.setDefaultButton(static_cast<QMessageBox::StandardButton>(defaultButton));
    return box.exec();
}

bool FileCommands::askYesNo(const std::string& text, const std::string& caption, MessageIcon icon)
{
    // A warning asks whether to go on against it (a likely wrong password): Enter says no.
    const int defaultButton = icon == MessageIcon::Warning ? QMessageBox::No : 0;
    return showBox(text, caption, icon, QMessageBox::Yes | QMessageBox::No, defaultButton) == QMessageBox::Yes;
}

void FileCommands::showMessage(const std::string& text, const std::string& caption, MessageIcon icon)
{
    showBox(text, caption, icon, QMessageBox::Ok);
}

void FileCommands::beep()
{
    m_host.beep();
}

void FileCommands::progressOpen(const std::string& title)
{
    progressClose();
    m_progress = ProgressOpen(m_host.ownerWindow(), true, FromUtf8(title), QString());
    // The file commands' progress window has one size, outer pixels.
    ProgressResize(m_progress, kBatchProgressWidth, kBatchProgressHeight);
    // Every file command shows its file's percentage: the bar is there from the start, so the
    // window is laid out with it before it appears.
    if (m_progress)
        m_progress->setPercent(0);
}

void FileCommands::progressSetText(const std::string& text)
{
    ProgressSetText(m_progress, FromUtf8(text));
    m_blockThrottle.restart();
}

bool FileCommands::progressPump()
{
    return ProgressPump(m_progress);
}

bool FileCommands::progressBlock(std::int64_t done, std::int64_t total)
{
    if (!m_progress)
        return false;
    if (!m_blockThrottle.due())
        return m_progress->cancelled();
    m_progress->setPercent(PercentDone(done, total));
    return m_progress->pump();
}

void FileCommands::progressClose()
{
    ProgressClose(m_progress);
    m_progress = nullptr;
}

void FileCommands::beginWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_waitCursor;
}

void FileCommands::endWaitCursor()
{
    if (m_waitCursor == 0)
        return;
    --m_waitCursor;
    QApplication::restoreOverrideCursor();
}

void FileCommands::setStatus(const std::string& text)
{
    m_host.setStatus(text);
}

void FileCommands::showSummary(const BatchSummary& summary)
{
    const BatchNote note = BatchSummaryText(summary);
    m_host.setNote(note.text, note.folder);
}

bool FileCommands::reportKeyShortage(std::int64_t needed, const KeyRecord& key)
{
    ShortageUi ui(m_host, *this);
    return ReportKeyShortage(needed, key, ui);
}

void FileCommands::fillKeyBox()
{
    m_host.refreshKeyBox();
}

void FileCommands::reportLedgerRefusal(const PadFaultMessage& message, std::int64_t needed, bool reservation)
{
    if (message.id == Str::KeyShortage) {
        reportKeyShortage(needed, m_host.settings().keys[0]);
        return;
    }
    BatchUi::reportLedgerRefusal(message, needed, reservation);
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
