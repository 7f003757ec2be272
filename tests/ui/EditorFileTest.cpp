// Loading text files into the editor and saving them, byte for byte.

#include "app/Settings.h"
#include "ui/CommandIds.h"
#include "ui/EditorText.h"
#include "ui/TestRegistry.h"
#include "ui/TextEditor.h"
#include "ui/UiTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace qm;
using qmtest::ScriptedMainDialog;

// Checks that the editor window loads text files and saves them back unchanged, and how it handles
// zero bytes, overlong files, failed loads and saves, and characters it cannot save. Each test
// builds a ScriptedMainDialog, points fileToOpen or fileToSave at a file in the temporary
// directory, runs a command, and then checks the status line, the editor text, the recorded
// messages, and the beep and file-dialog counts. The metatype declaration lets std::string serve
// as a column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(std::string)

namespace {

// Returns the 255 byte values from 1 to 255 in order. Zero is left out because a zero byte ends
// the shown text (see zeroByteEndsTheShownText), so it could not survive a round trip.
std::string AllBytesButZero()
{
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

class EditorFileTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // One settings object and one temporary directory serve every test in the class, so each test
    // names its own files, and the data rows overwrite in.txt and out.txt in turn.
    Settings m_settings = DefaultSettings();

    QString path(const char* name) const { return m_dir.path() + "/" + name; }
    std::string iniPath() const { return path("quillmark.INI").toStdString(); }

private slots:
    void loadThenSaveKeepsEveryByte_data()
    {
        QTest::addColumn<std::string>("bytes");
        // An empty shown value skips the check of the editor text, so that row tests only the
        // byte-for-byte round trip.
        QTest::addColumn<QString>("shown");
        QTest::newRow("CR LF lines") << std::string("Zeile 1\r\nZeile 2\r\n\r\nEnde\r\n")
                                     << QStringLiteral("Zeile 1\nZeile 2\n\nEnde\n");
        // CR LF pairs show as line breaks, while a lone LF or CR shows as the symbol ␊ or ␍. So
        // a\n\rb\r\r\nc\n reads a, ␊, ␍, b, ␍, a newline for the pair, c, ␊, and saving must
        // restore each lone byte.
        QTest::newRow("bare CR and LF") << std::string("a\n\rb\r\r\nc\n") << QString::fromUtf8("a␊␍b␍\nc␊");
        QTest::newRow("all bytes but zero") << AllBytesButZero() << QString();
        // Valid UTF-8 that is not plain ASCII loads as UTF-8 and is saved as UTF-8 again.
        QTest::newRow("UTF-8") << std::string(
                                      "Gr\xc3\xbc\xc3\x9f"
                                      "e \xe2\x80\x93 \xe2\x9c\x93\r\n")
                               << QString::fromUtf8("Grüße – ✓\n");
        // The pair 0xC3 0x28 is not valid UTF-8, so the file is read in the code page instead: its
        // 8 bytes show as the 8 characters Ã( Grüße.
        QTest::newRow("not UTF-8: the code page") << std::string(
                                                         "\xc3\x28 Gr\xfc\xdf"
                                                         "e")
                                                  << QString::fromUtf8("Ã( Grüße");
    }
    void loadThenSaveKeepsEveryByte()
    {
        QFETCH(std::string, bytes);
        QFETCH(QString, shown);
        // Each row loads its bytes and saves them to a second file. Both commands must end with
        // the ready status, the output must equal the input exactly, and no message may appear.
        QVERIFY(qmtest::WriteAll(path("in.txt"), bytes));
        ScriptedMainDialog window(m_settings, iniPath());
        window.fileToOpen = path("in.txt");
        window.runCommand(CmdLoadText);
        QCOMPARE(window.status(), std::string("Bereit."));
        if (!shown.isEmpty())
            QCOMPARE(window.editor()->toPlainText(), shown);

        window.fileToSave = path("out.txt");
        window.runCommand(CmdSaveText);
        QCOMPARE(window.status(), std::string("Bereit."));
        QCOMPARE(qmtest::ReadAll(path("out.txt")), bytes);
        QVERIFY(window.messages.empty());
    }

    // The saved file replaces a link planted at its name instead of writing through it, and only
    // its owner can read it.
    void savingReplacesAPlantedLinkWithAPrivateFile()
    {
        QVERIFY(qmtest::WriteAll(path("victim.txt"), "precious"));
        // QFile::link makes linked-out.txt a symbolic link to victim.txt, so a save that followed
        // the link would overwrite victim.txt.
        QVERIFY(QFile::link(path("victim.txt"), path("linked-out.txt")));
        ScriptedMainDialog window(m_settings, iniPath());
        window.setEditorBytes("Neuer Text\r\n");
        window.fileToSave = path("linked-out.txt");
        window.runCommand(CmdSaveText);
        QCOMPARE(window.status(), std::string("Bereit."));
        QCOMPARE(qmtest::ReadAll(path("victim.txt")), std::string("precious"));
        QVERIFY(!QFileInfo(path("linked-out.txt")).isSymLink());
        QCOMPARE(qmtest::ReadAll(path("linked-out.txt")), std::string("Neuer Text\r\n"));
        // The mask holds every group and other permission bit, and the saved file must grant none
        // of them.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther;
        QVERIFY(!(QFile::permissions(path("linked-out.txt")) & others));
    }

    void zeroByteEndsTheShownText()
    {
        // The explicit length of 7 keeps the zero byte and "def" in the string; constructing it
        // from the C string alone would stop at the zero.
        QVERIFY(qmtest::WriteAll(path("zero.txt"), std::string("abc\0def", 7)));
        ScriptedMainDialog window(m_settings, iniPath());
        window.fileToOpen = path("zero.txt");
        window.runCommand(CmdLoadText);
        QCOMPARE(window.editorBytes(), std::string("abc"));
    }

    void fileOverTheLimitIsCutAfterAWarning()
    {
        // Each line of 62 x's plus CR LF is 64 bytes, and lines are added until the size passes
        // the limit. With a limit of 100, the loop would stop at 128 bytes, so the file is over by
        // 1 to 64 bytes.
        std::string line(62, 'x');
        line += "\r\n";
        std::string bytes;
        while (static_cast<std::int64_t>(bytes.size()) <= kEditorTextLimit)
            bytes += line;
        QVERIFY(qmtest::WriteAll(path("big.txt"), bytes));
        ScriptedMainDialog window(m_settings, iniPath());
        window.fileToOpen = path("big.txt");
        window.runCommand(CmdLoadText);
        QCOMPARE(window.messages.size(), std::size_t(1));
        QCOMPARE(window.messages[0].text, std::string("Text zu lang! Text wird abgeschnitten!"));
        QCOMPARE(window.messages[0].caption, std::string("Fehler!"));
        QCOMPARE(window.status(), std::string("Text wurde wegen Überlauf abgeschnitten!"));
        QCOMPARE(window.editorBytes(), bytes.substr(0, static_cast<std::size_t>(kEditorTextLimit)));
    }

    void failuresKeepTheTextAndSayWhy()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.setEditorBytes("bleibt");
        // A pipe is refused without waiting for a writer; a missing file fails as before.
        QCOMPARE(::mkfifo(path("pipe.txt").toLocal8Bit().constData(), 0600), 0);
        // Both loads must fail with the same message and status while the editor keeps its earlier
        // text. messages.back() is the box raised by the latest command.
        for (const char* name : {"missing.txt", "pipe.txt"}) {
            window.fileToOpen = path(name);
            window.runCommand(CmdLoadText);
            QCOMPARE(window.messages.back().text, std::string("Fehler beim Laden!"));
            QCOMPARE(window.status(), std::string("Operation war wegen Fehler nicht erfolgreich!"));
        }

        window.fileToSave = path("no-such-folder/out.txt");
        window.runCommand(CmdSaveText);
        QCOMPARE(window.messages.back().text, std::string("Fehler beim Speichern!"));
        QCOMPARE(window.status(), std::string("Operation war wegen Fehler nicht erfolgreich!"));
        QCOMPARE(window.editorBytes(), std::string("bleibt"));
        // Two failed loads and one failed save give one beep each.
        QCOMPARE(window.beeps, 3);
    }

    void savingRefusesWhatTheCodePageLacks()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        // The text is set directly rather than loaded from a UTF-8 file, so saving must use the
        // code page. The save is refused before any file dialog opens, nothing is written, and the
        // message quotes ✓.
        window.editor()->setPlainText(QString::fromUtf8("Preis: 5 € – ok ✓"));
        window.fileToSave = path("never.txt");
        window.runCommand(CmdSaveText);
        QCOMPARE(window.fileDialogs, 0);
        QVERIFY(!QFile::exists(path("never.txt")));
        QVERIFY(QString::fromStdString(window.messages.back().text).contains(QString::fromUtf8("\"✓\"")));
    }

    void savingAnEmptyEditorOnlyBeeps()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.runCommand(CmdSaveText);
        QCOMPARE(window.beeps, 1);
        QCOMPARE(window.fileDialogs, 0);
    }
};

} // namespace

// Registers the class with the suite's test registry. The .moc include supplies the generated code
// that Q_OBJECT needs for a class declared in a .cpp file.
QM_REGISTER_TEST(EditorFileTest);
#include "EditorFileTest.moc"
