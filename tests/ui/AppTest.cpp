// Start and end of the program: the INI file of the working directory, written on every way out.

#include "ui/App.h"
#include "app/IniFile.h"
#include "app/Settings.h"
#include "ui/CommandIds.h"
#include "ui/MainDialog.h"
#include "ui/ModalAnswerer.h"
#include "ui/TestRegistry.h"
#include "ui/UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;

namespace {

// Each test runs a real App from a temporary working directory, which decides the INI file used; a
// scripted handler closes the main window when it opens, so run() returns without user input.
class AppTest : public QObject {
    Q_OBJECT

    static void closeBy(const QString& way)
    {
        // Registers a handler for the main window that ends it one way: the close box, a click on
        // the exit button, or, for any other name such as "Schliessen", the close command.
        qmtest::OnModal<MainDialog>([way](MainDialog* window) {
            if (way == "close box")
                window->close();
            else if (way == "Beenden")
                QTest::mouseClick(window->control(CtlExitButton), Qt::LeftButton);
            else
                window->runCommand(CmdClose);
        });
    }

private slots:
    // A settings file others can change could choose the key and the output folders: the program
    // says so and ends without reading or writing it.
    void settingsWritableByOthersAreRefused()
    {
        QTemporaryDir dir;
        const QString iniPath = dir.path() + "/quillmark.INI";
        // The planted entry sets DecodePrefix to a parent-folder path; its bytes are compared
        // again at the end.
        const QByteArray planted = "[Quillmark]\r\nDecodePrefix=../x\r\n";
        {
            QFile file(iniPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(planted);
        }
        // Group and others gain write access, the condition under which the program must refuse
        // the file.
        QVERIFY(QFile::setPermissions(iniPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                   QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
        const QString previous = QDir::currentPath();
        // App looks for its INI file in the current directory, so the test switches there and
        // restores the old directory right after run().
        QVERIFY(QDir::setCurrent(dir.path()));
        QString shown;
        qmtest::ModalAnswerer<QMessageBox> answerer([&shown](QMessageBox* box) {
            shown = box->text();
            box->accept();
        });
        // Counts main windows: zero proves the program ended before opening one.
        qmtest::ModalAnswerer<MainDialog> window([](MainDialog* dialog) { dialog->close(); });
        App app("quillmark");
        const int exitCode = app.run();
        QDir::setCurrent(previous);

        QCOMPARE(exitCode, kExitUntrustedSettings);
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(window.count(), 0);
        QVERIFY(shown.contains(iniPath));
        QVERIFY(shown.contains(QString::fromUtf8("von anderen Benutzern geändert")));
        QFile file(iniPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte-for-byte equality shows the file was neither rewritten nor normalised.
        QCOMPARE(file.readAll(), planted);
    }

    void firstRunWritesEveryDefault_data()
    {
        QTest::addColumn<QString>("way");
        // One row per way out, so the defaults must be written whichever path closes the window.
        for (const char* way : {"close box", "Beenden", "Schliessen"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void firstRunWritesEveryDefault()
    {
        QFETCH(QString, way);
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        closeBy(way);
        App app("quillmark");
        app.run();
        QDir::setCurrent(previous);

        const std::string iniPath = (dir.path() + "/quillmark.INI").toStdString();
        QCOMPARE(app.settingsPath(), iniPath);
        const IniFile ini(iniPath);
        QVERIFY(ini.exists());
        const Settings defaults = DefaultSettings();
        // Seed, multiplier and addend come from DefaultSettings; the others are fixed strings as
        // read back from the file.
        const std::pair<const char*, std::string> expected[] = {
            {"RndSeed", std::to_string(defaults.RndSeed)},
            {"RndNum", "1048576"},
            {"RndMul", std::to_string(defaults.RndMul)},
            {"RndAdd", std::to_string(defaults.RndAdd)},
            {"MixWindowSize", "8192"},
            {"MixNumExchg", "16384"},
            {"MixNumPass", "4"},
            {"RepLimWindowSize", "64"},
            {"DeleteafterOperation", "0"},
            {"ConsumeKey", "0"},
            {"DecodePrefix", "~"},
            {"CipherSuffix", ".qmk"},
            {"AsciiSuffix", ".asc"},
            {"IncludeSubDirs", "1"},
            {"DragDropFileMask", "*.*"},
            {"Authenticate", "0"},
        };
        for (const auto& [key, value] : expected)
            QCOMPARE(ini.readString("Quillmark", key, "<missing>", 64), value);
        WindowRect rect;
        QVERIFY(LoadWindowPos(iniPath, rect));
        // 500 by 500, centred on the screen at the first start.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Example: an available area of 1920 by 1040 at the origin gives left (1920 - 500) / 2 =
        // 710 and top (1040 - 500) / 2 = 270.
        QCOMPARE((std::vector<int>{rect.left, rect.top, rect.width, rect.height}),
                 (std::vector<int>{screen.x() + (screen.width() - 500) / 2, screen.y() + (screen.height() - 500) / 2,
                                   500, 500}));
        // No key file was chosen, so the key history gets no first entry.
        QVERIFY(!ini.hasKey("Key-History", "FName1"));
    }

    void anotherWorkingDirectoryUsesAnotherFile()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        const QString previous = QDir::currentPath();
        // The first folder's file has its own suffix; it must be neither read nor changed by a run
        // in the second folder.
        QVERIFY(qmtest::WriteAll(first.path() + "/quillmark.INI", "[Quillmark]\r\nCipherSuffix=.erst\r\n"));

        QVERIFY(QDir::setCurrent(second.path()));
        closeBy(QStringLiteral("close box"));
        App app("quillmark");
        app.run();
        QDir::setCurrent(previous);

        // The suffix is the default, proving the first folder's ".erst" was not loaded.
        QCOMPARE(app.settings().CipherSuffix, std::string(".qmk"));
        QVERIFY(QFile::exists(second.path() + "/quillmark.INI"));
        QCOMPARE(qmtest::ReadAll(first.path() + "/quillmark.INI"),
                 std::string("[Quillmark]\r\nCipherSuffix=.erst\r\n"));
    }
};

} // namespace

QM_REGISTER_TEST(AppTest);
#include "AppTest.moc"
