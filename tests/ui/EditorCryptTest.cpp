// The editor's text encrypted and decrypted in place, end to end with a key file and an INI file.

#include "app/Settings.h"
#include "armor/Ascii6Text.h"
#include "engine/Encrypt.h"
#include "ops/KeyHistory.h"
#include "ui/CommandIds.h"
#include "ui/EditorText.h"
#include "ui/TestRegistry.h"
#include "ui/TextEditor.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace qm;
using qmtest::ScriptedMainDialog;

// Makes std::string known to Qt's meta-type system so it can travel in a QVariant.
Q_DECLARE_METATYPE(std::string)

namespace {

const std::string kPassword = "Pass wort";

// Each test drives a ScriptedMainDialog: its passwords and yesNoAnswers lists answer the prompts
// in order, and the test reads back the status line, recorded messages, questions and beeps, the
// editor bytes and the key position in m_settings.
class EditorCryptTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Settings m_settings;

    QString path(const char* name) const { return m_dir.path() + "/" + name; }
    std::string iniPath() const { return path("quillmark.INI").toStdString(); }

    // Writes a pad of size random bytes to key.pad and registers it in m_settings, so each test
    // starts from an unspent key.
    void useKey(qint64 size)
    {
        std::string pad(static_cast<std::size_t>(size), '\0');
        for (char& b : pad)
            b = static_cast<char>(QRandomGenerator::global()->bounded(256));
        // A new file each time: the user's record of positions remembers a key file it has seen.
        QFile::remove(path("key.pad"));
        QVERIFY(qmtest::WriteAll(path("key.pad"), pad));
        QVERIFY(UseKeyFile(m_settings, path("key.pad").toStdString()));
    }

    // Splits on CR LF; a trailing piece without one is kept with an "unterminated:" prefix, so a
    // missing final line end changes the result. Example: "ab\r\ncd" gives {"ab",
    // "unterminated:cd"}, while "ab\r\n" gives {"ab"}.
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        if (start != text.size())
            lines.push_back("unterminated:" + text.substr(start));
        return lines;
    }

private slots:
    void init()
    {
        // Each test starts without a saved INI file; emptyEditorAsksForNothing checks that none
        // appears.
        QFile::remove(path("quillmark.INI"));
        m_settings = DefaultSettings();
        // Every test begins with a 4096-byte key; the boundary cases below count from that size.
        useKey(4096);
    }

    void encryptThenDecryptRestoresTheText()
    {
        // 35 bytes in the single-byte code page: umlauts, ß, the 0x80 euro byte, CR LF pairs
        // including an empty line, a tab, and no final line end.
        const std::string plain =
            "Erste Zeile\r\nGr\xFC\xDF"
            "e f\xFCr 5 \x80\r\n\r\n\tEnde";
        ScriptedMainDialog window(m_settings, iniPath());
        window.setEditorBytes(plain);
        window.passwords = {kPassword, kPassword};

        window.runCommand(CtlEncryptButton);
        const std::string cipher = window.editorBytes();
        QCOMPARE(window.status(), std::string("Bereit."));
        QVERIFY(cipher != plain);
        // The 35 plain bytes advance the key position by exactly 35.
        QCOMPARE(m_settings.keys[0].consumed, std::uint32_t(plain.size()));
        // The key box line shows the position in one of two accepted forms.
        QVERIFY(window.keyBox()->itemText(0).contains(QStringLiteral("(    ")) ||
                window.keyBox()->itemText(0).contains(QStringLiteral(" / ")));

        // The advanced key position is in the file at once.
        Settings saved;
        // A fresh Settings loaded from disk shows the position was written through at encryption
        // time.
        LoadSettings(saved, iniPath());
        QCOMPARE(saved.keyCount, 1);
        QCOMPARE(saved.keys[0].consumed, std::uint32_t(plain.size()));

        window.runCommand(CmdDecryptText);
        QCOMPARE(window.status(), std::string("Bereit."));
        QCOMPARE(window.editorBytes(), plain);
        QCOMPARE(m_settings.keys[0].consumed, std::uint32_t(plain.size())); // decrypting spends nothing
        // Two prompts in all: one for the encryption, one for the decryption.
        QCOMPARE(window.passwordRequests, 2);
        QVERIFY(window.messages.empty());
    }

    // After "Verschlüsseln" the cipher text is selected whole: "Kopieren" is enabled and Strg+C
    // takes all of it, which also counts as sent.
    void cipherTextIsSelectedWholeForCopying()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.setEditorBytes("Treffen um zehn.\r\n");
        window.passwords = {kPassword, kPassword};
        window.runCommand(CtlEncryptButton);
        QCOMPARE(window.status(), std::string("Bereit."));
        QVERIFY(window.editor()->holdsUnsentCipher());
        QCOMPARE(window.editor()->textCursor().selectedText().size(), window.editor()->toPlainText().size());
        emit window.menuBar()->findChild<QMenu*>()->aboutToShow(); // the menus' states, as on opening one
        QVERIFY(window.action(CmdCopy)->isEnabled());
        QTest::keyClick(window.editor(), Qt::Key_C, Qt::ControlModifier);
        // Ctrl+C copies the whole selection, and the copy clears the unsent-cipher flag.
        QCOMPARE(QApplication::clipboard()->text(), window.editor()->toPlainText());
        QVERIFY(!window.editor()->holdsUnsentCipher());
    }

    // The editor's flow and quillmark-cli read each other's texts as the same characters:
    // umlauts, ß and € as Windows-1252, line ends as CR LF on the pad and LF in the terminal.
    void textsRoundTripWithTheCommandLine()
    {
#ifndef QUILLMARK_CLI
        QSKIP("built without quillmark-cli");
#else
        // Password file for the command-line tool, limited to its owner.
        QVERIFY(qmtest::WriteAll(path("pw"), kPassword + "\n"));
        QFile::setPermissions(path("pw"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Runs the tool in the temporary folder with the same INI and password file, feeds input
        // to its stdin and returns its stdout on exit code 0, otherwise "failed: " plus stderr,
        // together with stderr.
        const auto cli = [this](const char* command, const QByteArray& input) {
            QProcess process;
            process.setWorkingDirectory(m_dir.path());
            process.start(QStringLiteral(QUILLMARK_CLI),
                          {QStringLiteral("--ini"), path("quillmark.INI"), QString::fromLatin1(command),
                           QStringLiteral("--password-file"), path("pw")});
            process.write(input);
            process.closeWriteChannel();
            // Waits up to 30 seconds for the tool to finish.
            process.waitForFinished(30000);
            const QByteArray err = process.readAllStandardError();
            return std::pair(process.exitCode() == 0 ? process.readAllStandardOutput() : "failed: " + err, err);
        };
        ScriptedMainDialog window(m_settings, iniPath());
        // Four answers cover every prompt of the encryption and the later decryption.
        window.passwords = {kPassword, kPassword, kPassword, kPassword};

        // Desktop to terminal.
        window.editor()->setPlainText(QString::fromUtf8("Grüße, 5 €\nStraße"));
        window.runCommand(CtlEncryptButton);
        QCOMPARE(window.status(), std::string("Bereit."));
        const auto read = cli("text-decrypt", QByteArray::fromStdString(window.editorBytes()));
        // The tool prints UTF-8 with LF: ü is C3 BC, ß is C3 9F and € is E2 82 AC.
        QCOMPARE(read.first, QByteArray("Gr\xC3\xBC\xC3\x9F"
                                        "e, 5 \xE2\x82\xAC\nStra\xC3\x9F"
                                        "e"));

        // Terminal to desktop.
        const auto sent = cli("text-encrypt",
                              "Zur\xC3\xBC"
                              "ck: 10 \xE2\x82\xAC\r\nJa, \xC3\x9F\n");
        QVERIFY2(!sent.first.startsWith("failed"), sent.first.constData());
        // The cipher text is taken byte for byte as Latin-1 characters.
        window.editor()->setPlainText(QString::fromLatin1(sent.first));
        window.runCommand(CtlDecryptButton);
        QCOMPARE(window.status(), std::string("Bereit."));
        QCOMPARE(window.editor()->toPlainText(), QString::fromUtf8("Zurück: 10 €\nJa, ß\n"));
        // Both the CR LF and the lone LF of the tool's input arrive as CR LF in the editor bytes,
        // and € as the single byte 0x80.
        QCOMPARE(window.editorBytes(), std::string("Zur\xFC"
                                                   "ck: 10 \x80\r\nJa, \xDF\r\n"));
#endif
    }

    // The command-line tool may have spent pad bytes of the same key while the window was open:
    // the editor starts behind them, not at its older copy of the position.
    void padSpentByAnotherInstanceIsNotUsedAgain()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        // A second copy of the settings, saved as another instance would, moves the position to
        // 1000 after the window has opened.
        Settings other = m_settings;
        other.keys[0].consumed = 1000;
        QVERIFY(SaveSettings(other, iniPath()));

        window.setEditorBytes("Hallo");
        window.passwords = {kPassword, kPassword};
        window.runCommand(CtlEncryptButton);
        QCOMPARE(window.status(), std::string("Bereit."));
        // The editor rereads the position from the file: 1000 plus the 5 bytes of "Hallo" gives
        // 1005, not 5.
        QCOMPARE(m_settings.keys[0].consumed, std::uint32_t(1005));
        Settings saved;
        LoadSettings(saved, iniPath());
        QCOMPARE(saved.keys[0].consumed, std::uint32_t(1005));
    }

    // No position on the disk, no cipher text: the editor keeps the plain text and the key file
    // its pad position, and the user learns why.
    void unsavablePositionKeepsThePlainText()
    {
        QVERIFY(SaveSettings(m_settings, iniPath()));
        // The INI file is made read-only, so saving the new position fails.
        QVERIFY(QFile::setPermissions(path("quillmark.INI"), QFileDevice::ReadOwner));
        // The superuser can write regardless of permissions, which would let the save succeed.
        if (::geteuid() == 0)
            QSKIP("permissions do not bind root");
        ScriptedMainDialog window(m_settings, iniPath());
        window.setEditorBytes("Hallo");
        window.passwords = {kPassword, kPassword};
        window.runCommand(CtlEncryptButton);
        QCOMPARE(window.editorBytes(), std::string("Hallo"));
        // The plain text stays, the status reports failure, and one message names the INI path.
        QCOMPARE(window.status(), std::string("Operation war wegen Fehler nicht erfolgreich!"));
        QCOMPARE(window.messages.size(), std::size_t(1));
        QVERIFY(window.messages[0].text.starts_with("Die Schlüsselposition konnte nicht in"));
        QVERIFY(window.messages[0].text.find(iniPath()) != std::string::npos);
        // The reservation went to the record before the settings file refused it: it stays taken
        // (positions only move forward), though nothing was encrypted with it.
        QCOMPARE(m_settings.keys[0].consumed, std::uint32_t(5));
    }

    void cipherTextHasLinesOf40_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<std::vector<int>>("lineLengths");
        // The last line holds the remainder; every other line has 40 characters. Example: 100
        // bytes yield 139 characters, three lines of 40 and one of 19.
        QTest::newRow("1 byte") << 1 << std::vector<int>{7};
        QTest::newRow("26 bytes") << 26 << std::vector<int>{40};
        QTest::newRow("27 bytes") << 27 << std::vector<int>{40, 2};
        QTest::newRow("100 bytes") << 100 << std::vector<int>{40, 40, 40, 19};
    }
    void cipherTextHasLinesOf40()
    {
        QFETCH(int, length);
        QFETCH(std::vector<int>, lineLengths);
        ScriptedMainDialog window(m_settings, iniPath());
        window.setEditorBytes(std::string(static_cast<std::size_t>(length), 'q'));
        window.passwords = {kPassword};
        window.runCommand(CmdEncryptText);
        std::vector<int> lengths;
        for (const std::string& line : Lines(window.editorBytes()))
            lengths.push_back(static_cast<int>(line.size()));
        QCOMPARE(lengths, lineLengths);
    }

    void pastedCipherTextWithBlanksAndOtherLinesDecrypts()
    {
        const std::string plain(57, 'p');
        ScriptedMainDialog window(m_settings, iniPath());
        window.setEditorBytes(plain);
        window.passwords = {kPassword, kPassword};
        window.runCommand(CmdEncryptText);
        // Joins the cipher lines without their line ends, giving the bare encoded text.
        std::string compact;
        for (const std::string& line : Lines(window.editorBytes()))
            compact += line;

        std::string mangled = "  \t";
        // Inserts a CR LF and four spaces after every 13th character and a space after every 5th;
        // the line break wins where both apply, e.g. after index 64 (64 % 13 == 12, 64 % 5 == 4).
        // Leading blanks and trailing empty lines surround it.
        for (std::size_t i = 0; i < compact.size(); ++i) {
            mangled += compact[i];
            if (i % 13 == 12)
                mangled += "\r\n    ";
            else if (i % 5 == 4)
                mangled += ' ';
        }
        mangled += "\r\n\r\n  ";
        window.editor()->setPlainText(QString::fromStdString(mangled));
        window.runCommand(CmdDecryptText);
        // Decryption skips all the inserted whitespace and restores the 57 bytes.
        QCOMPARE(window.editorBytes(), plain);
    }

    void emptyEditorAsksForNothing()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        // Both commands on an empty editor stop before any prompt; each still refreshes the key
        // box once, no beep sounds and no INI file is written.
        window.runCommand(CmdEncryptText);
        window.runCommand(CtlDecryptButton);
        QCOMPARE(window.passwordRequests, 0);
        QCOMPARE(window.keyBoxRefreshes, 2);
        QCOMPARE(window.beeps, 0);
        QVERIFY(!QFile::exists(path("quillmark.INI")));
    }

    void keyShortageIsRefusedBeforeThePassword_data()
    {
        QTest::addColumn<int>("textLength");
        QTest::addColumn<bool>("refused");
        // Consumed is set to 3996, leaving 100 pad bytes: 100 fit exactly and bring the position
        // to 4096, 101 are refused.
        QTest::newRow("exactly the rest") << 100 << false;
        QTest::newRow("one byte more") << 101 << true;
    }
    void keyShortageIsRefusedBeforeThePassword()
    {
        QFETCH(int, textLength);
        QFETCH(bool, refused);
        m_settings.keys[0].consumed = 4096 - 100;
        ScriptedMainDialog window(m_settings, iniPath());
        const std::string plain(static_cast<std::size_t>(textLength), 'k');
        window.setEditorBytes(plain);
        window.passwords = {kPassword};
        window.runCommand(CmdEncryptText);
        if (!refused) {
            QCOMPARE(window.status(), std::string("Bereit."));
            QCOMPARE(m_settings.keys[0].consumed, 4096u);
            return;
        }
        // Refusal comes before the password prompt, and the position stays at 3996.
        QCOMPARE(window.passwordRequests, 0);
        QCOMPARE(window.messages.size(), std::size_t(1));
        QVERIFY(window.messages[0].text.starts_with("Zur Verschlüsselung stehen nicht genügend Schlüssel"));
        QCOMPARE(window.messages[0].caption, std::string("Achtung!"));
        QCOMPARE(window.status(), std::string("Nicht genug Schlüssel zur Verschlüsselung vorhanden!"));
        QCOMPARE(window.editorBytes(), plain);
        QCOMPARE(m_settings.keys[0].consumed, 3996u);
    }

    // Spent pad (0xFF, as consumption leaves it) is refused with its position; the text stays.
    void spentKeyIsRefusedWithItsPosition()
    {
        // The registered key file is overwritten after init with all 0xFF bytes, so the pad reads
        // as spent from position 0.
        QVERIFY(qmtest::WriteAll(path("key.pad"), std::string(4096, '\xFF')));
        ScriptedMainDialog window(m_settings, iniPath());
        const std::string plain(2000, 'k');
        window.setEditorBytes(plain);
        window.passwords = {kPassword, kPassword};
        window.runCommand(CmdEncryptText);
        QCOMPARE(window.messages.size(), std::size_t(1));
        QVERIFY(window.messages[0].text.starts_with("Der Schlüssel ist ab Position 0 verbraucht"));
        QCOMPARE(window.messages[0].caption, std::string("Fehler!"));
        QCOMPARE(window.status(), std::string("Operation war wegen Fehler nicht erfolgreich!"));
        QCOMPARE(window.editorBytes(), plain);
    }

    void blanksOnlyFailToDecrypt()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        // Only blanks and line ends: decrypting fails with one beep and leaves the text as it was.
        window.setEditorBytes("   \r\n \t \r\n");
        window.passwords = {kPassword};
        window.runCommand(CmdDecryptText);
        QCOMPARE(window.status(), std::string("Operation war wegen Fehler nicht erfolgreich!"));
        QCOMPARE(window.editorBytes(), std::string("   \r\n \t \r\n"));
        QCOMPARE(window.beeps, 1);
    }

    void cancelledPasswordChangesNothing()
    {
        // No password is queued, so both prompts end without one: two beeps, no key box refresh,
        // unchanged text and an unspent key.
        ScriptedMainDialog window(m_settings, iniPath());
        window.setEditorBytes("Text");
        const int refreshes = window.keyBoxRefreshes;
        window.runCommand(CmdEncryptText);
        window.runCommand(CmdDecryptText);
        QCOMPARE(window.beeps, 2);
        QCOMPARE(window.keyBoxRefreshes, refreshes);
        QCOMPARE(window.editorBytes(), std::string("Text"));
        QCOMPARE(m_settings.keys[0].consumed, 0u);
    }

    void refusesWhatItCouldNotShowWhole()
    {
        // An 8 MiB key, so the key size is not what limits the 3 MiB text.
        useKey(8 * 1024 * 1024);
        // 3 MiB of text becomes more than 4 MiB of cipher text.
        std::string plain;
        const std::string line = std::string(70, 'z') + "\r\n";
        // 72-byte lines repeat until at least 3 MiB: 43691 lines, 3145752 bytes.
        while (plain.size() < 3 * 1024 * 1024)
            plain += line;
        ScriptedMainDialog window(m_settings, iniPath());
        window.setEditorBytes(plain);
        window.passwords = {kPassword};
        window.runCommand(CmdEncryptText);
        // Refused before the password prompt: nothing is spent and the editor keeps all of the
        // text.
        QCOMPARE(window.passwordRequests, 0);
        QCOMPARE(window.messages.size(), std::size_t(1));
        QCOMPARE(window.messages[0].caption, std::string("Fehler!"));
        QCOMPARE(window.messages[0].icon, MessageIcon::Warning);
        QVERIFY(window.messages[0].text.find("Datei") != std::string::npos);
        QCOMPARE(m_settings.keys[0].consumed, 0u);
        QCOMPARE(window.editorBytes().size(), plain.size());
    }

    void refusesCharactersTheCodePageLacks()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        // ł has no byte in the editor's code page; the refusal comes before any prompt and quotes
        // that character.
        window.editor()->setPlainText(QString::fromUtf8("Zloty: zł"));
        window.passwords = {kPassword};
        window.runCommand(CmdEncryptText);
        QCOMPARE(window.passwordRequests, 0);
        QVERIFY(QString::fromStdString(window.messages.at(0).text).contains(QString::fromUtf8("\"ł\"")));
        QCOMPARE(window.editor()->toPlainText(), QString::fromUtf8("Zloty: zł"));
        QCOMPARE(m_settings.keys[0].consumed, 0u);
    }

    // A wrong password makes the header point beyond the key: the user is asked first, and a
    // decryption against the warning erases no pad even with consumption on.
    void headerBeyondTheKeyAsksBeforeDecrypting()
    {
        // The wrong password must put the header's key offset at 4096 or beyond, past the key's
        // end; the QVERIFY2 fails otherwise.
        const std::string wrong = "Pass wort!";
        const std::string plain = "Geheime Nachricht\r\n";
        ScriptedMainDialog window(m_settings, iniPath());
        window.setEditorBytes(plain);
        window.passwords = {kPassword, kPassword};
        window.runCommand(CtlEncryptButton);
        const std::string cipher = window.editorBytes();
        const std::vector<std::uint8_t> header = Ascii6DecodeText(cipher);
        QVERIFY2(HeaderKeyOffset(wrong, qm::kBuiltInParameters, header.data()) >= 4096, "pick another wrong password");
        // Consumption is switched on, and the pad is saved to show it stays unerased.
        m_settings.ConsumeKey = 1;
        const std::string pad = qmtest::ReadAll(path("key.pad"));

        // Answering no leaves the cipher text; answering yes decrypts anyway and replaces it. The
        // pad is unchanged in both cases.
        for (const bool answer : {false, true}) {
            window.setEditorBytes(cipher);
            window.passwords = {wrong};
            window.yesNoAnswers = {answer};
            window.questions.clear();
            window.runCommand(CmdDecryptText);
            QCOMPARE(window.questions.size(), std::size_t(1));
            QVERIFY(window.questions[0].text.starts_with("Falsches Passwort oder falscher Schlüssel?"));
            QCOMPARE(window.questions[0].caption, std::string("Achtung!"));
            QCOMPARE(window.editorBytes() == cipher, !answer);
            QCOMPARE(qmtest::ReadAll(path("key.pad")), pad);
        }
        // The right password asks nothing.
        window.setEditorBytes(cipher);
        // The right password raises no question and restores the plain text.
        window.passwords = {kPassword};
        window.questions.clear();
        window.runCommand(CmdDecryptText);
        QVERIFY(window.questions.empty());
        QCOMPARE(window.editorBytes(), plain);
    }

    // Text longer than the key cannot be a message: decrypted all the same, the whole key is
    // recorded as read, once, and a box says so.
    void textLongerThanTheKeySaysItIsCutToTheKey()
    {
        // 20000 bytes, byte i being (i * 7 + 3) mod 256, encoded to text: far longer than the
        // 4096-byte key.
        std::vector<std::uint8_t> data(20000);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(i * 7 + 3);
        ScriptedMainDialog window(m_settings, iniPath());
        window.setEditorBytes(Ascii6EncodeBytes(data));
        window.passwords = {kPassword};
        // One yes answers the single question so decryption goes ahead.
        window.yesNoAnswers = {true};
        window.runCommand(CmdDecryptText);
        // The over-long data brings exactly one question and one message.
        QCOMPARE(window.questions.size(), std::size_t(1));
        QCOMPARE(window.messages.size(), std::size_t(1));
        QCOMPARE(window.messages[0].text, std::string("Die Daten sind länger als der Schlüssel und können keine "
                                                      "Nachricht sein; als gelesen vermerkt ist der ganze Schlüssel "
                                                      "(4096 Bytes), einmal."));
    }

    void missingKeyFileFails()
    {
        // The key file is deleted and its recorded size set to 0 before decrypting, which must
        // fail and leave the text.
        QVERIFY(QFile::remove(path("key.pad")));
        m_settings.keys[0].size = 0;
        ScriptedMainDialog window(m_settings, iniPath());
        window.setEditorBytes("hJ2YhJ2YhJ2Y");
        window.passwords = {kPassword};
        window.runCommand(CmdDecryptText);
        QCOMPARE(window.status(), std::string("Operation war wegen Fehler nicht erfolgreich!"));
        QCOMPARE(window.editorBytes(), std::string("hJ2YhJ2YhJ2Y"));
    }
};

} // namespace

QM_REGISTER_TEST(EditorCryptTest);
#include "EditorCryptTest.moc"
