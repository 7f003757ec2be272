// The editor as users meet it: unkept text is never dropped silently, whole-text replacements
// can be undone, the keyboard behaves as in a dialog with a menu bar, and the capacity holds.

#include "app/Settings.h"
#include "ops/KeyHistory.h"
#include "ui/CommandIds.h"
#include "ui/EditorText.h"
#include "ui/ModalAnswerer.h"
#include "ui/QtTranslations.h"
#include "ui/SettingsDialog.h"
#include "ui/Strings.h"
#include "ui/TestRegistry.h"
#include "ui/TextEditor.h"
#include "ui/UiTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTranslator>

#include <functional>

using namespace qm;
using qmtest::ScriptedMainDialog;

namespace {

// Drives the editor window as a user does. Closing by the close box, the Beenden control or the
// Schliessen command must ask before unkept typed text or a fresh cipher text is lost. Loads and
// failed decryptions undo in one step, while encryption and clearing cannot be undone. Alt letters
// shared by a menu and a button open the menu, and typing or pasting stops at kEditorTextLimit.
// init gives every test default settings with a generated key file, closeBy and ModalAnswerer
// answer the message boxes that closing raises, and kPassword is queued wherever a command asks
// for a password.
const std::string kPassword = "Pass wort";

class EditorSafetyTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Settings m_settings;

    QString path(const char* name) const { return m_dir.path() + "/" + name; }
    std::string iniPath() const { return path("quillmark.INI").toStdString(); }

    // Ends the window the way a user does; the answer goes to the question, if one comes.
    static int closeBy(ScriptedMainDialog& window, const QString& way, QMessageBox::StandardButton answer)
    {
        // Scoped: an answerer left waiting would take the next test's message boxes.
        const qmtest::ModalAnswerer<QMessageBox> answerer([answer](QMessageBox* box) { box->button(answer)->click(); });
        // The way names the exit: the close box, a mouse click on the Beenden control, or, for
        // anything else such as the Schliessen row, the CmdClose command.
        if (way == "close box")
            window.close();
        else if (way == "Beenden")
            QTest::mouseClick(window.control(CtlExitButton), Qt::LeftButton);
        else
            window.runCommand(CmdClose);
        // Pending events, such as a posted close and the box it raises, get a chance to run before
        // the count is read. The count is 0 when closing asked nothing.
        QCoreApplication::processEvents();
        return answerer.count();
    }

    static QMenu* menuTitled(MainDialog& window, const char* title)
    {
        // Titles are compared with their ampersand mnemonics, as in &Datei. nullptr comes back
        // when no title matches.
        for (QAction* action : window.menuBar()->actions()) {
            if (action->text() == QString::fromUtf8(title))
                return action->menu();
        }
        return nullptr;
    }

private slots:
    // Qt runs init before every test function, so each test starts with default settings, no ini
    // file from an earlier test, and a freshly loaded key file.
    void init()
    {
        m_settings = DefaultSettings();
        QFile::remove(path("quillmark.INI"));
        std::string pad(4096, '\0');
        for (std::size_t i = 0; i < pad.size(); ++i)
            pad[i] = static_cast<char>((i * 77 + 13) % 251);
        QVERIFY(qmtest::WriteAll(path("key.pad"), pad));
        QVERIFY(UseKeyFile(m_settings, path("key.pad").toStdString()));
    }

    void typedTextIsNeverDroppedSilently_data()
    {
        QTest::addColumn<QString>("way");
        for (const char* way : {"close box", "Beenden", "Schliessen"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void typedTextIsNeverDroppedSilently()
    {
        QFETCH(QString, way);
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        QTest::keyClicks(window.editor(), QStringLiteral("Notiz"));

        // The first attempt, answered No, must leave the window open with the typed text. The
        // second, answered Yes, must close it, and each attempt asks exactly once.
        QCOMPARE(closeBy(window, way, QMessageBox::No), 1);
        QVERIFY(window.isVisible());
        QCOMPARE(window.editor()->toPlainText(), QStringLiteral("Notiz"));

        QCOMPARE(closeBy(window, way, QMessageBox::Yes), 1);
        QVERIFY(!window.isVisible());
    }

    void enterAtTheQuestionKeepsTheText()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        QTest::keyClicks(window.editor(), QStringLiteral("Notiz"));
        QString question;
        // OnModal records the question and presses Return. The window staying open shows that the
        // box's default answer keeps the text.
        qmtest::OnModal<QMessageBox>([&question](QMessageBox* box) {
            question = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        window.runCommand(CtlExitButton);
        QVERIFY(window.isVisible());
        QVERIFY(question.contains(QStringLiteral("Trotzdem beenden")));
    }

    void keptTextClosesWithoutAQuestion_data()
    {
        QTest::addColumn<QString>("how");
        // Each row leaves the text kept in some way, so closing by Beenden must ask nothing. The
        // empty row does nothing at all before closing.
        for (const char* how : {"empty", "opened", "saved", "encrypted then copied", "encrypted then Strg+A Strg+C",
                                "encrypted then saved", "encrypted then decrypted", "typed then cleared"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void keptTextClosesWithoutAQuestion()
    {
        QFETCH(QString, how);
        QVERIFY(qmtest::WriteAll(path("in.txt"), "aus der Datei"));
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        window.fileToOpen = path("in.txt");
        window.fileToSave = path("out.txt");
        // Encryption takes two entries from this queue and decryption one, as the three entries in
        // clearingCannotBeUndone show.
        window.passwords = {kPassword, kPassword};
        if (how == "opened") {
            window.runCommand(CmdLoadText);
        } else if (how == "saved") {
            QTest::keyClicks(window.editor(), QStringLiteral("getippt"));
            window.runCommand(CmdSaveText);
        } else if (how.startsWith("encrypted")) {
            QTest::keyClicks(window.editor(), QStringLiteral("geheim"));
            window.runCommand(CtlEncryptButton);
            // A fresh cipher text is marked unsent. Each encrypted row then keeps it in one way:
            // copying it all by command or by Strg+A Strg+C, saving it, or decrypting it again.
            QVERIFY(window.editor()->holdsUnsentCipher());
            if (how == "encrypted then copied") {
                window.runCommand(CmdCopy);
            } else if (how == "encrypted then Strg+A Strg+C") {
                QTest::keyClick(window.editor(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(window.editor(), Qt::Key_C, Qt::ControlModifier);
            } else if (how == "encrypted then saved") {
                window.runCommand(CmdSaveText);
            } else {
                // The queue is refilled because encryption used both entries.
                window.passwords = {kPassword, kPassword};
                window.runCommand(CtlDecryptButton);
            }
        } else if (how == "typed then cleared") {
            QTest::keyClicks(window.editor(), QStringLiteral("weg"));
            // Text thrown away with CmdClear counts as kept, so no question follows.
            window.runCommand(CmdClear);
        }
        QCOMPARE(closeBy(window, QStringLiteral("Beenden"), QMessageBox::No), 0);
        QVERIFY(!window.isVisible());
    }

    // Each command replaces the whole text; one "Rückgängig" brings the text before it back.
    void wholeTextReplacementsUndoInOneStep_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("Öffnen") << int(CmdLoadText);
        QTest::newRow("Entschlüsseln, falsches Passwort") << int(CtlDecryptButton);
    }
    void wholeTextReplacementsUndoInOneStep()
    {
        QFETCH(int, command);
        QVERIFY(qmtest::WriteAll(path("in.txt"), "aus der Datei\r\nzweite Zeile"));
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        const std::string before = "Zeile eins\r\nZeile zwei\r\n";
        window.setEditorBytes(before);
        // In the decryption row, the text to restore is the cipher text. Encryption comes first,
        // then one wrong password, and the yes answer lets that decryption go ahead and replace
        // the text.
        if (command == CtlDecryptButton) {
            window.passwords = {kPassword, kPassword};
            window.runCommand(CtlEncryptButton);
            window.passwords = {"falsch"};
            window.yesNoAnswers = {true}; // decrypt despite the likely wrong password
        } else {
            window.passwords = {kPassword, kPassword};
            window.fileToOpen = path("in.txt");
        }
        // original is read after the preparation, so it holds the cipher text in the decryption
        // row and the text of before in the load row.
        const std::string original = window.editorBytes();
        window.runCommand(command);
        QVERIFY(window.editorBytes() != original);

        // Action states are refreshed before CmdUndo's enabled flag is read; nothing here
        // refreshes them otherwise.
        window.updateMenuState();
        QVERIFY(window.action(CmdUndo)->isEnabled());
        window.runCommand(CmdUndo);
        QCOMPARE(window.editorBytes(), original);
    }

    // Encryption is the one replacement that cannot be undone: the plaintext, typed in many
    // steps, must not come back once it is encrypted.
    void encryptionLeavesNoWayBackToThePlaintext()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        window.editor()->setFocus();
        QTest::keyClicks(window.editor(), QStringLiteral("geheim"));
        window.passwords = {kPassword, kPassword};
        window.runCommand(CtlEncryptButton);
        const std::string cipherText = window.editorBytes();
        QVERIFY(cipherText.find("geheim") == std::string::npos);
        window.updateMenuState();
        // Undo is disabled, and Strg+Z leaves the cipher text as it is, so none of the six typed
        // keystrokes can be replayed.
        QVERIFY(!window.action(CmdUndo)->isEnabled());
        QTest::keyClick(window.editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window.editorBytes(), cipherText);
    }

    // A fresh cipher text is the only copy of the message, and its pad is spent: closing asks
    // until it was saved or copied whole, whichever way the window is closed.
    void freshCipherTextIsNeverDroppedSilently_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("before");
        // The first three rows close straight after encrypting. The one line copied row copies
        // only the first line first, and the menu row encrypts through CmdEncryptText and leaves
        // by Beenden.
        for (const char* way : {"close box", "Beenden", "Schliessen"})
            QTest::newRow(way) << QString::fromLatin1(way) << QString();
        QTest::newRow("one line copied") << QStringLiteral("close box") << QStringLiteral("one line copied");
        QTest::newRow("menu Verschlüsseln") << QStringLiteral("Beenden") << QStringLiteral("menu");
    }
    void freshCipherTextIsNeverDroppedSilently()
    {
        QFETCH(QString, way);
        QFETCH(QString, before);
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        QTest::keyClicks(window.editor(), QStringLiteral("Treffen um acht, am alten Platz beim Brunnen"));
        window.passwords = {kPassword, kPassword};
        window.runCommand(before == "menu" ? int(CmdEncryptText) : int(CtlEncryptButton));
        const std::string cipherText = window.editorBytes();
        QVERIFY(cipherText.find("Treffen") == std::string::npos);
        if (before == "one line copied") {
            // Part of the cipher text on the clipboard does not keep the message.
            QTextCursor cursor = window.editor()->textCursor();
            cursor.movePosition(QTextCursor::Start);
            cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
            window.editor()->setTextCursor(cursor);
            QTest::keyClick(window.editor(), Qt::Key_C, Qt::ControlModifier);
        }

        QString question;
        {
            const qmtest::ModalAnswerer<QMessageBox> answerer([&question](QMessageBox* box) {
                question = box->text();
                QTest::keyClick(box, Qt::Key_Return); // Enter answers "Nein"
            });
            if (way == "close box")
                window.close();
            else
                window.runCommand(way == "Beenden" ? int(CtlExitButton) : int(CmdClose));
            QCoreApplication::processEvents();
            QCOMPARE(answerer.count(), 1);
        }
        // The No answer keeps the window open with the cipher text untouched, and the question
        // must be the string table's unsent-cipher text.
        QVERIFY(window.isVisible());
        QCOMPARE(question, Text(Str::UnsentCipherQuestion));
        QCOMPARE(window.editorBytes(), cipherText);

        // Yes at the next attempt, made the same way, finally closes the window.
        QCOMPARE(closeBy(window, way, QMessageBox::Yes), 1);
        QVERIFY(!window.isVisible());
    }

    // "Löschen" throws text away for good: neither the menu's "Rückgängig" nor Strg+Z brings
    // back what it cleared, a decrypted plaintext least of all.
    void clearingCannotBeUndone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("decrypted") << QStringLiteral("decrypted");
        QTest::newRow("typed") << QStringLiteral("typed");
        QTest::newRow("opened") << QStringLiteral("opened");
    }
    void clearingCannotBeUndone()
    {
        QFETCH(QString, text);
        QVERIFY(qmtest::WriteAll(path("in.txt"), "aus der Datei"));
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        window.editor()->setFocus();
        QTest::keyClicks(window.editor(), QStringLiteral("geheim"));
        if (text == "decrypted") {
            // The three entries cover encryption's two and decryption's one, and decrypting must
            // give back geheim before the text is cleared.
            window.passwords = {kPassword, kPassword, kPassword};
            window.runCommand(CtlEncryptButton);
            window.runCommand(CtlDecryptButton);
            QCOMPARE(window.editor()->toPlainText(), QStringLiteral("geheim"));
        } else if (text == "opened") {
            window.fileToOpen = path("in.txt");
            window.runCommand(CmdLoadText);
        }
        window.runCommand(CmdClear);
        QVERIFY(window.editor()->isEmpty());
        window.updateMenuState();
        // After CmdClear the undo action is disabled; running CmdUndo anyway or pressing Strg+Z
        // must still leave the editor empty.
        QVERIFY(!window.action(CmdUndo)->isEnabled());
        window.runCommand(CmdUndo);
        QTest::keyClick(window.editor(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(window.editor()->isEmpty());
        // Nor does "Wiederherstellen" (Strg+Y, Strg+Umschalt+Z) find anything.
        QTest::keyClick(window.editor(), Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(window.editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(window.editor()->isEmpty());
    }

    // Alt with a letter that a menu title and a button share opens the menu; the button is not
    // pressed and does not take the focus.
    void menuBarAcceleratorsWinOverButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("button");
        // Each row pairs an Alt letter with the menu it must open and the control that shares that
        // letter.
        QTest::newRow("Alt+B") << int(Qt::Key_B) << QStringLiteral("&Bearbeiten") << int(CtlExitButton);
        QTest::newRow("Alt+E") << int(Qt::Key_E) << QStringLiteral("&Einstellungen") << int(CtlDecryptButton);
    }
    void menuBarAcceleratorsWinOverButtons()
    {
        QFETCH(int, key);
        QFETCH(QString, menu);
        QFETCH(int, button);
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClicks(window.editor(), QStringLiteral("Notiz"));
        QTest::keyClick(window.editor(), static_cast<Qt::Key>(key), Qt::AltModifier);
        // The menu opens as a popup after the key event, so QTRY_VERIFY polls until one is active.
        // It must then be the menu the row names.
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(popup);
        QCOMPARE(popup, menuTitled(window, menu.toUtf8().constData()));
        popup->close();
        QVERIFY(window.isVisible());
        // The control must not have taken the focus, and the text must be unchanged, so pressing
        // the letter did not act on the control.
        QVERIFY(!window.control(button)->hasFocus());
        QCOMPARE(window.editor()->toPlainText(), QStringLiteral("Notiz"));
    }

    void sharedLetterInAnOpenMenuMovesWithoutRunning()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClicks(window.editor(), QStringLiteral("Notiz"));
        QMenu* file = menuTitled(window, "&Datei");
        QVERIFY(file);
        file->popup(window.mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(file));
        // In the open Datei menu, S is shared by CmdSaveText and CmdClose, so each press only
        // moves the highlight, wrapping back to CmdSaveText on the third. No file dialog appears
        // and the window stays visible, so neither command ran.
        QTest::keyClick(file, Qt::Key_S);
        QCOMPARE(file->activeAction(), window.action(CmdSaveText));
        QTest::keyClick(file, Qt::Key_S);
        QCOMPARE(file->activeAction(), window.action(CmdClose));
        QTest::keyClick(file, Qt::Key_S);
        QCOMPARE(file->activeAction(), window.action(CmdSaveText));
        QVERIFY(file->isVisible());
        file->close();
        QCOMPARE(window.fileDialogs, 0);
        QVERIFY(window.isVisible());
    }

    void sharedLetterInTheSettingsDialogMovesTheFocusOnly()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        SettingsDialog dialog(m_settings, &window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.multiplierField()->setText(QStringLiteral("5"));
        // Alt+S is pressed twice. The focus must go to the addend field and to the defaults
        // button, one after the other in either order, and the multiplier must keep 5, so the
        // defaults were not applied.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        const QWidget* first = QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        const QWidget* second = QApplication::focusWidget();
        const QWidget* both[] = {dialog.addendField(), dialog.defaultsButton()};
        QVERIFY(first != second);
        QVERIFY(first == both[0] || first == both[1]);
        QVERIFY(second == both[0] || second == both[1]);
        QCOMPARE(dialog.multiplierField()->text(), QStringLiteral("5")); // "&Standardwerte" not pressed
        QVERIFY(dialog.isVisible());
    }

    void tabLeavesTheEditorAndCtrlTabTypesATab()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.editor()->setFocus();
        QTest::keyClick(window.editor(), Qt::Key_A);
        // Ctrl+Tab types a tab, and Alt+X inserts nothing, so the bytes read a, tab, b. A plain
        // Tab then moves the focus on to the encrypt control.
        QTest::keyClick(window.editor(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(window.editor(), Qt::Key_X, Qt::AltModifier); // no menu or button uses X
        QTest::keyClick(window.editor(), Qt::Key_B);
        QCOMPARE(window.editorBytes(), std::string("a\tb"));
        QTest::keyClick(window.editor(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.control(CtlEncryptButton));
    }

    void shiftEnterEndsTheLineLikeEnter()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        window.editor()->setFocus();
        QTest::keyClick(window.editor(), Qt::Key_A);
        // Shift+Return must store CR LF just like Return, so the bytes read a, CR, LF, b.
        QTest::keyClick(window.editor(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(window.editor(), Qt::Key_B);
        QCOMPARE(window.editorBytes(), std::string("a\r\nb"));
    }

    void separatorsBecomeLineEndsAndInvisibleCharactersAreNamed()
    {
        std::string bytes;
        // The line separator U+2028 and the paragraph separator U+2029 each become CR LF when the
        // text turns into bytes.
        QVERIFY(EditorTextToBytes(QString::fromUtf8("a\u2028b\u2029c"), bytes));
        QCOMPARE(bytes, std::string("a\r\nb\r\nc"));

        ScriptedMainDialog window(m_settings, iniPath());
        // The zero-width space U+200B cannot be seen, so encryption is refused with one message
        // naming its code point, before any password is asked for.
        window.editor()->setPlainText(QString::fromUtf8("unsicht\u200Bbar"));
        window.passwords = {kPassword, kPassword};
        window.runCommand(CtlEncryptButton);
        QCOMPARE(window.messages.size(), std::size_t(1));
        QVERIFY2(window.messages[0].text.find("\"U+200B\"") != std::string::npos, window.messages[0].text.c_str());
        QCOMPARE(window.passwordRequests, 0);
    }

    void firstStartShowsWhereAKeyComesFrom()
    {
        Settings none = DefaultSettings();
        // These settings have no key, so the key box has no selection and shows the short
        // placeholder, while the tooltip gives the full menu path.
        ScriptedMainDialog window(none, iniPath());
        window.show();
        QCOMPARE(window.keyBox()->currentIndex(), -1);
        // Short enough for the box at the first window size; the tooltip names the menu item.
        QCOMPARE(window.keyBox()->placeholderText(), QString::fromUtf8("Kein Schlüssel – Menü Kryptographie"));
        QCOMPARE(window.keyBox()->toolTip(),
                 QString::fromUtf8("Kein Schlüssel – Kryptographie → Schlüssel Generator .."));
        // Centred on the screen while no position is stored.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // A tolerance of one pixel allows for rounding when half sizes are computed to centre the
        // frame on the available screen area.
        QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 1);

        window.setEditorBytes("Text");
        window.runCommand(CtlEncryptButton);
        QCOMPARE(window.messages.size(), std::size_t(1));
        // rfind starting at position 0 can match only at the start, so this checks that the
        // message begins with the no-key sentence. Encryption also stops without asking for a
        // password.
        QVERIFY(window.messages[0].text.rfind("Es ist noch kein Schlüssel vorhanden!", 0) == 0);
        QCOMPARE(window.passwordRequests, 0);
    }

    void qtDialogsSpeakGerman()
    {
        // The test removes the returned translator from the application and deletes it, so it does
        // not stay installed for later tests.
        QTranslator* translator = InstallGermanQtTranslations();
        QVERIFY(translator);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Suchen in:"));
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }

    void typingAndPastingStopAtTheCapacity()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        // Long lines of 1000 characters; the last line is 3 bytes short of the limit.
        const std::int64_t lines = kEditorTextLimit / 1002;
        std::string text;
        for (std::int64_t i = 0; i < lines; ++i)
            text += std::string(1000, 'x') + "\r\n";
        text +=
            std::string(static_cast<std::size_t>(kEditorTextLimit - static_cast<std::int64_t>(text.size()) - 3), 'y');
        window.setEditorBytes(text);
        QCOMPARE(window.editor()->byteLength(), kEditorTextLimit - 3);
        window.editor()->moveCursor(QTextCursor::End);

        // Pasting four bytes into the 3 free ones is refused whole with one beep: the length stays
        // the same rather than being cut to fit.
        QApplication::clipboard()->setText(QStringLiteral("abcd"));
        window.runCommand(CmdPaste);
        QCOMPARE(window.beeps, 1);
        QCOMPARE(window.editor()->byteLength(), kEditorTextLimit - 3);

        // Return adds 2 bytes and Z adds 1, filling the limit exactly without a beep. The next Z
        // would pass the limit, so it only beeps.
        QTest::keyClick(window.editor(), Qt::Key_Return); // CR LF: two bytes
        QTest::keyClick(window.editor(), Qt::Key_Z);
        QCOMPARE(window.editor()->byteLength(), kEditorTextLimit);
        QCOMPARE(window.beeps, 1);
        QTest::keyClick(window.editor(), Qt::Key_Z);
        QCOMPARE(window.beeps, 2);
        QCOMPARE(window.editor()->byteLength(), kEditorTextLimit);

        // A selection replaced by text of the same size still fits.
        window.editor()->moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
        QTest::keyClick(window.editor(), Qt::Key_Q);
        QCOMPARE(window.beeps, 2);
        std::string saved;
        QVERIFY(window.editor()->textBytes(saved));
        QCOMPARE(static_cast<std::int64_t>(saved.size()), kEditorTextLimit);
        QCOMPARE(saved.substr(saved.size() - 6), std::string("yyy\r\nq"));
    }
};

} // namespace

QM_REGISTER_TEST(EditorSafetyTest);
#include "EditorSafetyTest.moc"
