#include "ui/MainDialog.h"

#include "engine/Random.h"
#include "texts/Texts.h"
#include "ui/AboutDialog.h"
#include "ui/CommandIds.h"
#include "ui/EditorContextMenu.h"
#include "ui/FileCommands.h"
#include "ui/FileDrop.h"
#include "ui/GeneratorTestCommand.h"
#include "ui/HelpDialog.h"
#include "ui/Icons.h"
#include "ui/KeyBox.h"
#include "ui/KeyHalfMenu.h"
#include "ui/KeyShareCommands.h"
#include "ui/KeyWizard.h"
#include "ui/MainMenu.h"
#include "ui/MessageBoxIcon.h"
#include "ui/PasswordDialog.h"
#include "ui/SettingsDialog.h"
#include "ui/TextEditor.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace qm {

namespace {

constexpr int kMinimumWidth = 350;
constexpr int kMinimumHeight = 250;
constexpr int kDefaultSize = 500;

QPushButton* MakeButton(const char* text, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setAutoDefault(true);
    return button;
}

// Where a button's mnemonic letter is also a menu title's, Alt with that letter opens the menu,
// as a window with a menu bar does on the platform the program was made for; the button keeps
// its underlined letter and is reached with Tab or the mouse.
void YieldMnemonicsToMenuBar(const QMenuBar* menuBar, QWidget* controls)
{
    QList<QKeySequence> menuKeys;
    for (const QAction* menu : menuBar->actions())
        menuKeys << QKeySequence::mnemonic(menu->text());
    for (QAbstractButton* button : controls->findChildren<QAbstractButton*>()) {
        if (menuKeys.contains(QKeySequence::mnemonic(button->text())))
            button->setShortcut(QKeySequence());
    }
}

// The rectangle moved (and, when larger than the area, shrunk) to lie wholly inside area.
WindowRect KeptOnScreen(WindowRect rect, const QRect& area)
{
    rect.width = std::min(rect.width, area.width());
    rect.height = std::min(rect.height, area.height());
    rect.left = std::clamp(rect.left, area.left(), area.left() + area.width() - rect.width);
    rect.top = std::clamp(rect.top, area.top(), area.top() + area.height() - rect.height);
    return rect;
}

} // namespace

QString FileDialogFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        QString entry = description.contains(QLatin1Char('('))
                            ? description
                            : description + QStringLiteral(" (") + pattern + QLatin1Char(')');
        // "*.*" stands for every name; the toolkit's pattern "*.*" would hide names without a dot.
        entry.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
        filters << entry;
    }
    return filters.join(QStringLiteral(";;"));
}

MainDialog::MainDialog(Settings& settings, std::string settingsPath, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_settingsPath(std::move(settingsPath)),
      m_session(m_settings, m_settingsPath)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(AppIcon());
    setWindowTitle(Text(Str::MainTitle));
    setSizeGripEnabled(false);

    buildControls();
    m_editorCommands = std::make_unique<EditorCommands>(*m_editor, *this);
    m_cryptCommands = std::make_unique<EditorCryptCommands>(*m_editor, *this);
    buildMenu();
    YieldMnemonicsToMenuBar(m_menuBar, m_client);
    routeCommands();
    new FileDrop(this, [this](const std::vector<std::string>& paths) { openFiles(paths); });
    connect(m_editor, &TextEditor::capacityExceeded, this, [this] { beep(); });

    setMinimumSize(kMinimumWidth, kMinimumHeight);
    refreshKeyBox();
    setStatus(Str::Ready);
    m_editor->setFocus();
    restoreWindowRect();
}

void MainDialog::buildControls()
{
    m_client = new QWidget(this);

    m_editor = new TextEditor(m_client);
    m_picture = new QLabel(m_client);
    m_picture->setPixmap(KeyPicture(32));
    m_encrypt = MakeButton("&Verschlüsseln", m_client);
    m_decrypt = MakeButton("&Entschlüsseln", m_client);
    m_exit = MakeButton("&Beenden", m_client);
    m_keyLabel = new QLabel(QString::fromUtf8("&Schlüssel:"), m_client);
    m_keyBox = new KeyBox(m_client);
    m_keyBox->setEditable(false);
    m_keyBox->setInsertPolicy(QComboBox::NoInsert);
    // Shown while the history is empty: where a first key comes from. Short enough to be read
    // whole in the box at the window's first size; the tooltip names the menu item as well.
    m_keyBox->setPlaceholderText(Text(Str::NoKeyShortHint));
    m_keyLabel->setBuddy(m_keyBox);
    m_browse = MakeButton("&...", m_client);
    m_status = new QLabel(QStringLiteral("?"), m_client);
    m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_status->setTextFormat(Qt::PlainText);
    m_note = new QLabel(m_status);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_note->hide();

    // What a screen reader says: the buttons' words say what, the descriptions say on what; "&..."
    // and the key box need a name of their own.
    m_editor->setAccessibleName(Text(Str::AccEditorName));
    m_editor->setAccessibleDescription(Text(Str::AccEditorDescription));
    m_encrypt->setAccessibleDescription(Text(Str::AccEncryptDescription));
    m_decrypt->setAccessibleDescription(Text(Str::AccDecryptDescription));
    m_exit->setAccessibleDescription(Text(Str::AccExitDescription));
    m_keyBox->setAccessibleName(Text(Str::AccKeyBoxName));
    m_keyBox->setAccessibleDescription(Text(Str::AccKeyBoxDescription));
    m_browse->setAccessibleName(Text(Str::AccBrowseName));
    m_browse->setAccessibleDescription(Text(Str::AccBrowseDescription));
    // A name would be read in place of the line's text; what the line is goes into the description.
    m_status->setAccessibleDescription(Text(Str::AccStatusDescription));

    // Watched only once every control exists.
    m_client->installEventFilter(this);
    m_keyBox->installEventFilter(this);
    m_keyBox->view()->installEventFilter(this);

    setTabOrder(m_editor, m_encrypt);
    setTabOrder(m_encrypt, m_decrypt);
    setTabOrder(m_decrypt, m_exit);
    setTabOrder(m_exit, m_keyBox);
    setTabOrder(m_keyBox, m_browse);

    m_menuBar = new QMenuBar(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setMenuBar(m_menuBar);
    column->addWidget(m_client);
}

void MainDialog::buildMenu()
{
    m_actions = BuildMainMenu(
        m_menuBar, [this](int id) { runCommand(id); }, [this] { updateMenuState(); });
}

void MainDialog::routeCommands()
{
    EditorCommands& edit = *m_editorCommands;
    EditorCryptCommands& crypt = *m_cryptCommands;
    m_handlers = {
        {CmdLoadText, [&edit] { edit.loadTextFile(); }},
        {CmdSaveText, [&edit] { edit.saveTextFile(); }},
        {CmdEncryptText, [this] { encryptEditorText(); }},
        {CtlEncryptButton, [this] { encryptEditorText(); }},
        {CmdDecryptText, [&crypt] { crypt.decryptText(); }},
        {CtlDecryptButton, [&crypt] { crypt.decryptText(); }},
        {CmdClose, [this] { accept(); }},
        {CtlExitButton, [this] { accept(); }},
        {CmdUndo, [&edit] { edit.undo(); }},
        {CmdCut, [&edit] { edit.cut(); }},
        {CmdCopy, [&edit] { edit.copyAll(); }},
        {CmdPaste, [&edit] { edit.paste(); }},
        {CmdSelectAll, [&edit] { edit.selectAll(); }},
        {CmdClear, [&edit] { edit.clear(); }},
        {CmdSettings, [this] { runSettingsDialog(); }},
        {CmdAbout, [this] { runAboutDialog(); }},
        {CmdHelp, [this] { runHelp(); }},
        {CmdKeyWizard, [this] { RunKeyWizard(*this); }},
        // No menu item, button or key sends the generator test; only the command itself runs it.
        {CmdGeneratorTest, [this] { RunGeneratorTestCommand(this, GeneratorParameters(m_settings)); }},
        {CtlBrowseButton, [this] { browseKeyFile(); }},
    };
    const std::pair<QPushButton*, int> buttons[] = {{m_encrypt, CtlEncryptButton},
                                                    {m_decrypt, CtlDecryptButton},
                                                    {m_exit, CtlExitButton},
                                                    {m_browse, CtlBrowseButton}};
    for (const auto& [button, id] : buttons)
        connect(button, &QPushButton::clicked, this, [this, id = id] { runCommand(id); });
    connect(m_keyBox, &QComboBox::currentIndexChanged, this, &MainDialog::keyLineChosen);
    InstallFileCommands(*this);
    InstallKeyHalfMenu(*this);
    InstallEditorContextMenu(
        *m_editor, [this](int id) { return action(id); }, [this] { updateMenuState(); });
}

void MainDialog::runCommand(int id)
{
    const auto handler = m_handlers.find(id);
    if (handler != m_handlers.end() && handler->second) {
        handler->second();
        return;
    }
    // Every command of the menus has its handler, set by the module that owns it; a number
    // without one (none of the menus' own) only beeps.
    beep();
}

void MainDialog::openFiles(const std::vector<std::string>& paths)
{
    // A drop while the files of an earlier drop are still being worked on is ignored: the
    // batch pumps messages, and a second batch must not start inside the first.
    if (!m_filesHandler || paths.empty() || m_openingFiles)
        return;
    m_openingFiles = true;
    m_filesHandler(paths);
    m_openingFiles = false;
}

void MainDialog::setFilesHandler(std::function<void(const std::vector<std::string>&)> handler)
{
    m_filesHandler = std::move(handler);
}

void MainDialog::setCommandHandler(int id, std::function<void()> handler)
{
    m_handlers[id] = std::move(handler);
}

QAction* MainDialog::action(int commandId) const
{
    const auto found = m_actions.find(commandId);
    return found == m_actions.end() ? nullptr : found->second;
}

QWidget* MainDialog::control(int controlId) const
{
    switch (controlId) {
    case CtlEditor:
        return m_editor;
    case CtlEncryptButton:
        return m_encrypt;
    case CtlDecryptButton:
        return m_decrypt;
    case CtlBrowseButton:
        return m_browse;
    case CtlKeyBox:
        return m_keyBox;
    case CtlExitButton:
        return m_exit;
    case CtlPicture:
        return m_picture;
    case CtlKeyLabel:
        return m_keyLabel;
    case CtlStatusLine:
        return m_status;
    default:
        return nullptr;
    }
}

void MainDialog::updateMenuState()
{
    const bool hasText = !m_editor->isEmpty();
    const bool hasSelection = m_editor->hasSelection();
    m_actions[CmdUndo]->setEnabled(m_editor->canUndo());
    m_actions[CmdCopy]->setEnabled(hasSelection);
    m_actions[CmdCut]->setEnabled(hasSelection);
    m_actions[CmdEncryptText]->setEnabled(hasText);
    m_actions[CmdDecryptText]->setEnabled(hasText);
}

void MainDialog::layOut(int cx, int cy)
{
    m_editor->setGeometry(10, 10, cx - 130, cy - 70);
    m_encrypt->setGeometry(cx - 110, 50, 100, 25);
    m_decrypt->setGeometry(cx - 110, 85, 100, 25);
    m_exit->setGeometry(cx - 110, cy - 85, 100, 25);
    m_picture->setGeometry(cx - 76, 10, 32, 32);
    m_keyLabel->setGeometry(10, cy - 50, 60, 20);
    m_keyBox->setGeometry(70, cy - 55, cx - 220, 20);
    m_browse->setGeometry(cx - 140, cy - 55, 20, 22);
    m_status->setGeometry(10, cy - 25, cx - 20, 20);
    placeNote();
}

bool MainDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_client && event->type() == QEvent::Resize) {
        layOut(m_client->width(), m_client->height());
        return false;
    }
    if ((watched == m_keyBox || watched == m_keyBox->view()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the key box takes the highlighted line, closes the list and moves on to
            // the editor, instead of pressing a button.
            if (watched == m_keyBox->view() && m_keyBox->view()->currentIndex().isValid())
                m_keyBox->setCurrentIndex(m_keyBox->view()->currentIndex().row());
            m_keyBox->hidePopup();
            m_editor->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MainDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape never closes the program's window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MainDialog::restoreWindowRect()
{
    WindowRect stored;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (LoadWindowPos(m_settingsPath, stored)) {
        // Stored at another scale or on a larger screen, the window could lie beyond the edge.
        m_outerRect = KeptOnScreen(stored, screen);
    } else {
        // First start: centred on the screen.
        m_outerRect = {screen.x() + (screen.width() - kDefaultSize) / 2,
                       screen.y() + (screen.height() - kDefaultSize) / 2, kDefaultSize, kDefaultSize};
    }
    move(m_outerRect.left, m_outerRect.top);
    resize(m_outerRect.width, m_outerRect.height);
}

void MainDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_frameAdjusted)
        return;
    m_frameAdjusted = true;
    // The stored rectangle is the outer one; the frame is known only once the window is shown,
    // and with some window managers only a moment later.
    if (!applyOuterRect()) {
        QTimer::singleShot(200, this, [this] {
            if (size() == QSize(m_outerRect.width, m_outerRect.height))
                applyOuterRect();
        });
    }
}

bool MainDialog::applyOuterRect()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return false;
    move(m_outerRect.left, m_outerRect.top);
    resize(m_outerRect.width - frame.width(), m_outerRect.height - frame.height());
    return true;
}

void MainDialog::encryptEditorText()
{
    const quint64 before = m_editor->replacementCount();
    m_cryptCommands->encryptText();
    // A text replaced by this command is a fresh cipher text: its pad is spent and the
    // plaintext is gone, so closing must not drop it unless it was saved or copied.
    if (m_editor->replacementCount() != before) {
        m_editor->markCipherUnsent();
        // Selected whole, so that "Kopieren" and Strg+C take all of it at once.
        m_editor->selectAll();
    }
}

bool MainDialog::mayDiscardText()
{
    Str question = Str::UnkeptTextQuestion;
    if (!m_editor->holdsUnkeptText()) {
        if (!m_editor->holdsUnsentCipher())
            return true;
        question = Str::UnsentCipherQuestion;
    }
    QMessageBox box(QMessageBox::Warning, Text(Str::AttentionCaption), Text(question),
                    QMessageBox::Yes | QMessageBox::No, this);
    // Enter must not lose the text: the safe answer is the default.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void MainDialog::done(int result)
{
    if (!mayDiscardText()) {
        m_editor->setFocus();
        return;
    }
    const QRect outer = frameGeometry();
    SaveWindowPos(m_settingsPath, WindowRect{outer.x(), outer.y(), outer.width(), outer.height()});
    QDialog::done(result);
}

void MainDialog::setKeyLines(const std::vector<std::string>& lines)
{
    const QSignalBlocker blocker(m_keyBox);
    m_keyLines = lines;
    m_keyBox->clear();
    for (const std::string& line : lines)
        m_keyBox->addItem(QString::fromStdString(line));
    m_keyBox->setCurrentIndex(lines.empty() ? -1 : 0);
    // The closed box may show a line shortened; the tooltip shows it whole (and the hint, which
    // a window narrower than the default may cut).
    // The fingerprint, for comparing the key with the other person's copy.
    const QString fingerprint = lines.empty() ? QString() : FingerprintText(m_session, m_settings.keys[0].path);
    m_keyBox->setToolTip(lines.empty() ? Text(Str::NoKeyHint)
                                       : m_keyBox->currentText() +
                                             (fingerprint.isEmpty() ? QString() : QStringLiteral("\n") + fingerprint));
}

void MainDialog::setStatus(const std::string& text)
{
    m_status->setText(QString::fromStdString(text));
    m_noteText.clear();
    placeNote();
}

void MainDialog::setNote(const QString& text, const QString& shortenable)
{
    m_noteText = text;
    m_noteShortenable = shortenable;
    placeNote();
}

void MainDialog::placeNote()
{
    if (m_noteText.isEmpty()) {
        m_note->hide();
        m_status->setToolTip(QString());
        return;
    }
    const QFontMetrics metrics = m_status->fontMetrics();
    const int gap = metrics.horizontalAdvance(QLatin1Char(' ')) * 3;
    const int left = 4 + metrics.horizontalAdvance(m_status->text()) + gap;
    const int width = std::max(0, m_status->width() - left - 4);
    m_note->setGeometry(left, 0, width, m_status->height());
    // A folder shortened in its middle keeps the sentence readable; only what still does not fit
    // is cut at the end.
    QString shown = m_noteText;
    const qsizetype at = m_noteShortenable.isEmpty() ? -1 : shown.indexOf(m_noteShortenable);
    if (at >= 0 && metrics.horizontalAdvance(shown) > width) {
        const int rest = metrics.horizontalAdvance(shown) - metrics.horizontalAdvance(m_noteShortenable);
        const int room = std::max(metrics.horizontalAdvance(QStringLiteral("…/x")), width - rest);
        shown.replace(at, m_noteShortenable.size(), metrics.elidedText(m_noteShortenable, Qt::ElideMiddle, room));
    }
    m_note->setText(metrics.elidedText(shown, Qt::ElideRight, width));
    // The whole note, also when the window is too narrow for it, and for a screen reader.
    m_status->setToolTip(m_noteText);
    m_note->setAccessibleName(m_noteText);
    m_note->show();
}

void MainDialog::beep()
{
    QApplication::beep();
}

void MainDialog::showMessage(const std::string& text, const std::string& caption, MessageIcon icon)
{
    QMessageBox box(BoxIcon(icon), QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                    this);
    // A key path may hold "<" or "&lt;"; the text is shown exactly as it stands, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void MainDialog::refreshKeyBox()
{
    m_session.fillKeyBox(*this);
}

bool MainDialog::askPassword(SecretBuffer& output)
{
    return AskPassword(this, output);
}

bool MainDialog::askYesNo(const QString& text, const QString& caption, MessageIcon icon)
{
    QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

QString MainDialog::chooseFileToOpen(const QString& title, const QString& filter, const QString& initial)
{
    QFileDialog dialog(this, title, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!initial.isEmpty() && !initial.contains(QLatin1Char('*')))
        dialog.selectFile(initial);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString MainDialog::chooseFileToSave(const QString& title, const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(this, title, QString(), filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void MainDialog::browseKeyFile()
{
    const QString current = m_settings.keyCount > 0 ? QString::fromStdString(m_settings.keys[0].path) : QString();
    const QString path =
        chooseFileToOpen(Text(Str::ChooseKeyTitle), FileDialogFilter(QString::fromUtf8(kKeyFileFilter)), current);
    if (path.isEmpty()) {
        setStatus(Str::Ready);
        return;
    }
    if (m_session.chooseKeyFile(QFile::encodeName(path).toStdString(), *this))
        TakeHalfFromMark(*this);
}

void MainDialog::keyLineChosen(int index)
{
    if (index < 0)
        return;
    const std::string line = static_cast<std::size_t>(index) < m_keyLines.size()
                                 ? m_keyLines[static_cast<std::size_t>(index)]
                                 : m_keyBox->itemText(index).toStdString();
    m_session.selectKeyBoxLine(line, *this);
}

void MainDialog::runSettingsDialog()
{
    SettingsDialog dialog(m_settings, this);
    // RndMul and RndAdd take effect with the next run: every run takes them from the settings.
    if (dialog.exec() == QDialog::Accepted)
        m_session.save();
    setStatus(Str::Ready);
}

void MainDialog::runHelp()
{
    HelpDialog dialog(this);
    dialog.exec();
}

void MainDialog::runAboutDialog()
{
    AboutDialog dialog(this);
    dialog.exec();
    setStatus(Str::Ready);
}

} // namespace qm
