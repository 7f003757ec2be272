// The file commands end to end through the real windows: menu item, file dialog with several
// files, password dialog, question and message boxes, progress window, status line, key box and
// the INI file.

#include "ui/FileCommands.h"
#include "app/Settings.h"
#include "engine/Encrypt.h"
#include "ops/KeyHistory.h"
#include "ui/CommandIds.h"
#include "ui/PasswordDialog.h"
#include "ui/ProgressWindow.h"
#include "ui/TestRegistry.h"
#include "ui/UiTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace qm;

namespace {

const QString kPassword = QStringLiteral("Geheim");

struct SeenBox {
    QString text;
    QString caption;
    QMessageBox::Icon icon;
    bool enabled;
    bool waitCursor;
};

struct SeenProgress {
    QString title;
    QString text;
    bool ownerEnabled;
    QSize outer; // the window with its frame
};

class FileCommandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Settings m_settings;

    QString path(const QString& name) const { return m_dir.path() + "/" + name; }
    // The encrypted output of source and any temporary of it (both begin with its name).
    QStringList outputsOf(const QString& source) const
    {
        return QDir(m_dir.path()).entryList({source + ".qmk*"}, QDir::Files | QDir::Hidden);
    }
    std::string iniPath() const { return path(QStringLiteral("quillmark.INI")).toStdString(); }

    static std::string Pattern(int size, int seed)
    {
        std::string bytes(static_cast<std::size_t>(size), '\0');
        for (int i = 0; i < size; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<char>((i * (2 * seed + 7) + seed) & 0xFF);
        return bytes;
    }

    // The file dialog: records its title, filter and mode, then picks the named files of the folder.
    void pickFiles(const QStringList& names, QString* title, QStringList* filters, bool* multiple)
    {
        const QString folder = m_dir.path();
        qmtest::OnModal<QFileDialog>([=](QFileDialog* dialog) {
            *title = dialog->windowTitle();
            *filters = dialog->nameFilters();
            *multiple = dialog->fileMode() == QFileDialog::ExistingFiles;
            dialog->setDirectory(folder);
            QStringList quoted;
            for (const QString& name : names)
                quoted << QLatin1Char('"') + name + QLatin1Char('"');
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(quoted.join(QLatin1Char(' ')));
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }

    static void enterPassword(const QString& password = kPassword)
    {
        qmtest::OnModal<PasswordDialog>([password](PasswordDialog* dialog) {
            dialog->entryField()->setText(password);
            dialog->repetitionField()->setText(password);
            dialog->accept();
        });
    }

    // Answers every box in turn, recording what it showed; NoButton presses Enter.
    static void answerBoxes(std::vector<SeenBox>* seen, std::vector<QMessageBox::StandardButton> answers)
    {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, seen, answers]() mutable {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen->push_back({box->text(), box->windowTitle(), box->icon(), box->isEnabled(),
                             QApplication::overrideCursor() != nullptr});
            const QMessageBox::StandardButton answer = answers.empty() ? QMessageBox::Ok : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            if (answer == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(answer)->click();
            if (answers.empty())
                timer->deleteLater();
        });
        timer->start();
    }

    // Records what every progress window shows whenever events are dispatched.
    static QTimer* watchProgress(QWidget* owner, std::vector<SeenProgress>* seen)
    {
        auto* timer = new QTimer;
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [owner, seen] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<ProgressWindow*>(widget);
                if (!progress || !progress->isVisible())
                    continue;
                const SeenProgress now{progress->windowTitle(), progress->textLine()->text(), owner->isEnabled(),
                                       progress->frameGeometry().size()};
                if (seen->empty() || seen->back().text != now.text)
                    seen->push_back(now);
            }
        });
        timer->start();
        return timer;
    }

private slots:
    void init()
    {
        QFile::remove(QString::fromStdString(iniPath()));
        m_settings = DefaultSettings();
        // A new file each time: the user's record of positions remembers a key file it has seen.
        QFile::remove(path(QStringLiteral("key.pad")));
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("key.pad")), Pattern(256 * 1024, 9)));
        QVERIFY(UseKeyFile(m_settings, path(QStringLiteral("key.pad")).toStdString()));
    }

    void encryptionBatchRunsThroughTheWindows()
    {
        const std::string plainA = Pattern(100, 1);
        const std::string plainB = Pattern(9000, 2);
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("a.txt")), plainA));
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("b.txt")), plainB));
        m_settings.DeleteafterOperation = 1;
        m_settings.Jobs = 1; // one file after the other: each shown in turn
        MainDialog window(m_settings, iniPath());
        window.show();

        QString title;
        QStringList filters;
        bool multiple = false;
        std::vector<SeenBox> boxes;
        std::vector<SeenProgress> progress;
        pickFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")}, &title, &filters, &multiple);
        enterPassword();
        answerBoxes(&boxes, {QMessageBox::Yes});
        QTimer* watcher = watchProgress(&window, &progress);
        window.action(CmdEncryptFiles)->trigger();
        delete watcher;

        QCOMPARE(title, QStringLiteral("Datei(en) verschlüsseln"));
        QCOMPARE(filters, QStringList{QStringLiteral("Alle Dateien (*)")}); // every name, dotless ones too
        QVERIFY(multiple);
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].text, QStringLiteral("Nach der Operation Quelldateien wirklich löschen?"));
        QCOMPARE(boxes[0].caption, QStringLiteral("Löschen"));
        QCOMPARE(boxes[0].icon, QMessageBox::Question);

        QCOMPARE(progress.size(), std::size_t(2));
        for (std::size_t i = 0; i < progress.size(); ++i) {
            QCOMPARE(progress[i].title, QStringLiteral("Verschlüssele Datei(en)"));
            QCOMPARE(progress[i].outer, QSize(400, 130));
            QVERIFY(!progress[i].ownerEnabled);
        }
        QCOMPARE(progress[0].text, QStringLiteral("\nVerschlüssele Datei:\n\n") + path(QStringLiteral("a.txt")));
        QCOMPARE(progress[1].text, QStringLiteral("\nVerschlüssele Datei:\n\n") + path(QStringLiteral("b.txt")));

        QVERIFY(window.isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!window.findChild<ProgressWindow*>());
        QCOMPARE(window.statusLine()->text(), QStringLiteral("Bereit."));
        // Beside it, without a click: how many files were written, and where.
        const QString note = QStringLiteral("2 Dateien geschrieben in ") + QDir(m_dir.path()).absolutePath() + ".";
        QVERIFY(window.noteLine()->isVisible());
        QCOMPARE(window.statusLine()->toolTip(), note);
        QVERIFY(window.noteLine()->text().startsWith(QStringLiteral("2 Dateien geschrieben in ")));
        QVERIFY(!QFile::exists(path(QStringLiteral("a.txt"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("b.txt"))));

        // The cipher files decrypt to the sources with the key as it stood before.
        KeyRecord key = m_settings.keys[0];
        for (const auto& [name, plain] :
             {std::pair{QStringLiteral("a.txt"), plainA}, std::pair{QStringLiteral("b.txt"), plainB}}) {
            QVERIFY(EncryptFile(Direction::Decrypt, false, kPassword.toStdString(), qm::kBuiltInParameters,
                                path(name + ".qmk").toStdString(), path("~" + name).toStdString(), key));
            QCOMPARE(qmtest::ReadAll(path("~" + name)), plain);
        }
        const std::uint32_t consumed = 2 * 8192 + 3 * 8192;
        QCOMPARE(m_settings.keys[0].consumed, consumed);
        Settings saved;
        LoadSettings(saved, iniPath());
        QCOMPARE(saved.keys[0].consumed, consumed);
        QVERIFY(window.keyBox()->itemText(0).contains(QStringLiteral("40.0 KB")));
    }

    // A list with the same file twice (given to the program, or dropped), with deletion on and the
    // default workers, in both directions: the file is taken once, the note names the repeat, its
    // data survive, and its source goes only once its output is there.
    void fileGivenTwiceIsTakenOnceInBothDirections()
    {
        const std::string plain = Pattern(3 << 20, 3);
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("a.bin")), plain));
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("small.bin")), Pattern(100, 4)));
        QFile key(path(QStringLiteral("key.pad")));
        QVERIFY(key.open(QIODevice::ReadWrite) && key.resize(8 << 20));
        key.close();
        QVERIFY(UseKeyFile(m_settings, path(QStringLiteral("key.pad")).toStdString()));
        m_settings.DeleteafterOperation = 1;
        m_settings.Jobs = 0; // one worker a core, as the program asks
        MainDialog window(m_settings, iniPath());
        window.show();
        const std::string a = path(QStringLiteral("a.bin")).toStdString();
        const std::string small = path(QStringLiteral("small.bin")).toStdString();
        QVERIFY(QFile::link(QStringLiteral("a.bin.qmk"), path(QStringLiteral("link.qmk"))));

        // Whenever events run, the data lie under one of their names: a source gone while its
        // output (which appears whole, by a rename) is not there is a lost file.
        bool lost = false;
        auto* watcher = new QTimer;
        watcher->setInterval(0);
        QObject::connect(watcher, &QTimer::timeout, [&] {
            lost = lost ||
                   !(QFile::exists(path(QStringLiteral("a.bin"))) || QFile::exists(path(QStringLiteral("a.bin.qmk"))) ||
                     QFile::exists(path(QStringLiteral("~a.bin"))));
        });
        watcher->start();

        const struct {
            const char* name;
            std::vector<std::string> given;
            std::vector<QMessageBox::StandardButton> answers; // after the password
            QString output;
            QString gone;
        } directions[] = {
            // Binary (Enter), the password, then: delete the sources.
            {"encrypt",
             {a, small, path(QStringLiteral("./a.bin")).toStdString()},
             {QMessageBox::NoButton, QMessageBox::Yes},
             QStringLiteral("a.bin.qmk"),
             QStringLiteral("a.bin")},
            {"decrypt",
             {a + ".qmk", small + ".qmk", path(QStringLiteral("link.qmk")).toStdString()},
             {QMessageBox::Yes},
             QStringLiteral("~a.bin"),
             QStringLiteral("a.bin.qmk")},
        };
        for (const auto& direction : directions) {
            std::vector<SeenBox> boxes;
            enterPassword();
            answerBoxes(&boxes, direction.answers);
            window.openFiles(direction.given);

            QVERIFY2(boxes.size() == direction.answers.size(), direction.name);
            QVERIFY2(!QFile::exists(path(direction.gone)), direction.name);
            QVERIFY2(QFile::exists(path(direction.output)), direction.name);
            const QString note = window.statusLine()->toolTip();
            QVERIFY2(note.startsWith(QStringLiteral("2 Dateien geschrieben in ")), qPrintable(note));
            QVERIFY2(note.endsWith(QStringLiteral(" Doppelt genannt, einmal bearbeitet: ") +
                                   QFileInfo(QString::fromStdString(direction.given[2])).fileName() + "."),
                     qPrintable(note));
            QCOMPARE(window.statusLine()->text(), QStringLiteral("Bereit."));
        }
        delete watcher;
        QVERIFY(!lost);
        QVERIFY(qmtest::ReadAll(path(QStringLiteral("~a.bin"))) == plain);
    }

    void failedFileIsAskedAboutOverTheProgressWindow()
    {
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("locked")), Pattern(10, 1)));
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("next")), Pattern(10, 2)));
        ::chmod(path(QStringLiteral("locked")).toLocal8Bit().constData(), 0);
        if (::access(path(QStringLiteral("locked")).toLocal8Bit().constData(), R_OK) == 0)
            QSKIP("file permissions do not bind this user");
        // One file after the other: side by side, "next" may already run when "locked" fails, and
        // then rightly stays (the parallel batch tests cover that).
        m_settings.Jobs = 1;
        MainDialog window(m_settings, iniPath());
        window.show();

        QString title;
        QStringList filters;
        bool multiple = false;
        std::vector<SeenBox> boxes;
        pickFiles({QStringLiteral("locked"), QStringLiteral("next")}, &title, &filters, &multiple);
        enterPassword();
        answerBoxes(&boxes, {QMessageBox::No});
        window.runCommand(CmdEncryptFilesAscii6);

        QCOMPARE(title, QStringLiteral("ASCII-6Bit Datei(en) verschlüsseln"));
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].text, QStringLiteral("Fehler bei der Operation aufgetreten!\nDatei: ") +
                                    path(QStringLiteral("locked")) + QStringLiteral("\nMöchten Sie fortfahren?"));
        QCOMPARE(boxes[0].caption, QStringLiteral("Fehler!"));
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QVERIFY(boxes[0].enabled);     // the main window is disabled, the box is not
        QVERIFY(!boxes[0].waitCursor); // nor does it show the busy cursor
        QCOMPARE(window.statusLine()->text(), QStringLiteral("Operation abgebrochen."));
        QVERIFY(!QFile::exists(path(QStringLiteral("next.asc"))));
        QVERIFY(window.isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A header beyond the key's end (a mistyped password) asks before anything is written, and
    // Enter declines: the likely wrong decryption is not the easy way on.
    void doubtfulDecryptionAsksAndEnterDeclines()
    {
        const QString wrong = QStringLiteral("Geheim!");
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("brief.txt")), Pattern(100, 3)));
        KeyRecord key = m_settings.keys[0];
        QVERIFY(EncryptFile(Direction::Encrypt, false, kPassword.toStdString(), qm::kBuiltInParameters,
                            path(QStringLiteral("brief.txt")).toStdString(),
                            path(QStringLiteral("brief.txt.qmk")).toStdString(), key));
        const std::string cipher = qmtest::ReadAll(path(QStringLiteral("brief.txt.qmk")));
        QVERIFY2(HeaderKeyOffset(wrong.toStdString(), qm::kBuiltInParameters,
                                 reinterpret_cast<const std::uint8_t*>(cipher.data())) >= 256u * 1024u,
                 "pick another wrong password");
        m_settings.DeleteafterOperation = 1;
        MainDialog window(m_settings, iniPath());
        window.show();

        QString title;
        QStringList filters;
        bool multiple = false;
        std::vector<SeenBox> boxes;
        pickFiles({QStringLiteral("brief.txt.qmk")}, &title, &filters, &multiple);
        enterPassword(wrong);
        answerBoxes(&boxes, {QMessageBox::Yes, QMessageBox::NoButton}); // delete sources; Enter at the doubt
        window.runCommand(CmdDecryptFiles);

        QCOMPARE(boxes.size(), std::size_t(2));
        QVERIFY(boxes[1].text.startsWith(QStringLiteral("Falsches Passwort oder falscher Schlüssel?\nDatei: ") +
                                         path(QStringLiteral("brief.txt.qmk"))));
        QCOMPARE(boxes[1].caption, QStringLiteral("Achtung!"));
        QCOMPARE(boxes[1].icon, QMessageBox::Warning);
        QVERIFY(!QFile::exists(path(QStringLiteral("~brief.txt"))));
        QCOMPARE(qmtest::ReadAll(path(QStringLiteral("brief.txt.qmk"))), cipher);
        QCOMPARE(window.statusLine()->text(), QStringLiteral("Bereit."));
    }

    // Data longer than the key cannot be a message: decrypted all the same, the whole key is
    // recorded as read, once, and a box says so.
    void forcedDecryptionLongerThanTheKeySaysItIsCutToTheKey()
    {
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("junk.qmk")), Pattern(300000, 5)));
        MainDialog window(m_settings, iniPath());
        window.show();

        QString title;
        QStringList filters;
        bool multiple = false;
        std::vector<SeenBox> boxes;
        pickFiles({QStringLiteral("junk.qmk")}, &title, &filters, &multiple);
        enterPassword();
        answerBoxes(&boxes, {QMessageBox::Yes, QMessageBox::Ok}); // decrypt all the same; the box
        window.runCommand(CmdDecryptFiles);

        QCOMPARE(boxes.size(), std::size_t(2));
        QVERIFY(boxes[0].text.startsWith(QStringLiteral("Falsches Passwort oder falscher Schlüssel?")));
        QCOMPARE(boxes[1].text, QStringLiteral("Die Daten sind länger als der Schlüssel und können keine Nachricht "
                                               "sein; als gelesen vermerkt ist der ganze Schlüssel (262144 Bytes), "
                                               "einmal."));
        QCOMPARE(boxes[1].icon, QMessageBox::Warning);
    }

    // A long file keeps the window painting, shows its name and percentage, and a click on
    // "&Abbruch" stops inside the file: no output, the source intact, the pad reservation saved.
    void cancelInsideALargeFileLeavesNoOutput()
    {
        constexpr qint64 kSize = qint64(64) << 20;
        const std::string plain = Pattern(int(kSize), 4);
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("big.bin")), plain));
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("next.bin")), Pattern(10, 5)));
        // A sparse key of zero bytes: spent pad turns into 0xFF, so the key file shows how far the
        // encryption really went.
        QFile key(path(QStringLiteral("key.pad")));
        QVERIFY(key.open(QIODevice::ReadWrite) && key.resize(kSize + 65536));
        key.close();
        QVERIFY(UseKeyFile(m_settings, path(QStringLiteral("key.pad")).toStdString()));
        m_settings.ConsumeKey = 1;
        m_settings.Jobs = 1; // one file after the other: the next one never starts
        MainDialog window(m_settings, iniPath());
        window.show();

        QString title;
        QStringList filters;
        bool multiple = false;
        pickFiles({QStringLiteral("big.bin"), QStringLiteral("next.bin")}, &title, &filters, &multiple);
        enterPassword();
        // Once the output's temporary exists the file is under way; the window must show it, then
        // the click asks to stop.
        QString seenText;
        bool barShown = false;
        bool clicked = false;
        auto* canceller = new QTimer;
        canceller->setInterval(0);
        QObject::connect(canceller, &QTimer::timeout, [&] {
            auto* progress = window.findChild<ProgressWindow*>();
            if (clicked || !progress || outputsOf(QStringLiteral("big.bin")).isEmpty())
                return;
            seenText = progress->textLine()->text();
            barShown = progress->isVisible() && progress->percentBar()->isVisible();
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
            clicked = true;
        });
        canceller->start();
        window.runCommand(CmdEncryptFiles);
        delete canceller;

        QVERIFY(clicked);
        QCOMPARE(seenText, QStringLiteral("\nVerschlüssele Datei:\n\n") + path(QStringLiteral("big.bin")));
        QVERIFY(barShown);
        QCOMPARE(window.statusLine()->text(), QStringLiteral("Operation abgebrochen."));
        // What the stop cost: the stopped file's reservation stays spent.
        QCOMPARE(window.statusLine()->toolTip(), QStringLiteral("big.bin: 64.0 MB Schlüssel verbraucht."));
        QCOMPARE(outputsOf(QStringLiteral("big.bin")), QStringList()); // neither output nor temporary
        QVERIFY(!QFile::exists(path(QStringLiteral("next.bin.qmk"))));
        QVERIFY(qmtest::ReadAll(path(QStringLiteral("big.bin"))) == plain);
        QVERIFY(window.isEnabled());
        QVERIFY(!window.findChild<ProgressWindow*>());

        const std::uint32_t reserved = std::uint32_t((kSize / 8192 + 1) * 8192);
        QCOMPARE(m_settings.keys[0].consumed, reserved);
        Settings saved;
        LoadSettings(saved, iniPath());
        QCOMPARE(saved.keys[0].consumed, reserved);
        const std::string pad = qmtest::ReadAll(path(QStringLiteral("key.pad")));
        QCOMPARE(pad.front(), '\xFF');
        QCOMPARE(pad[reserved - 1], '\0'); // the encryption stopped long before its end
    }

    void selfTestReportsItsResult()
    {
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("probe")), Pattern(5000, 3)));
        MainDialog window(m_settings, iniPath());
        window.show();

        QString title;
        QStringList filters;
        bool multiple = false;
        std::vector<SeenBox> boxes;
        std::vector<SeenProgress> progress;
        pickFiles({QStringLiteral("probe")}, &title, &filters, &multiple);
        enterPassword();
        answerBoxes(&boxes, {QMessageBox::Ok});
        QTimer* watcher = watchProgress(&window, &progress);
        window.action(CmdSelfTest)->trigger();
        delete watcher;

        QCOMPARE(title, QStringLiteral("Test: Datei(en) verschlüsseln/entschlüsseln/überprüfen"));
        QVERIFY(multiple);
        QCOMPARE(progress.size(), std::size_t(1));
        QCOMPARE(progress[0].title, QStringLiteral("Test: verschlüsseln/entschlüsseln/überprüfen"));
        QCOMPARE(progress[0].text, QStringLiteral("\nTeste Datei:\n\n") + path(QStringLiteral("probe")));
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].text, QStringLiteral("Test war erfolgreich."));
        QCOMPARE(boxes[0].caption, QStringLiteral("Test-Ergebnis"));
        QCOMPARE(boxes[0].icon, QMessageBox::Information);
        Settings saved;
        LoadSettings(saved, iniPath());
        // With authentication off, two encryptions (binary and armored, plain form) of two windows each.
        QCOMPARE(saved.keys[0].consumed, std::uint32_t(2 * 2 * 8192));
        QCOMPARE(window.statusLine()->text(), QStringLiteral("Bereit.")); // untouched by the test
    }
};

} // namespace

QM_REGISTER_TEST(FileCommandsTest);
#include "FileCommandsTest.moc"
