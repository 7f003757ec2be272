// What a person new to the program meets: the key box readable at the window's first size, a
// focus that can be seen, the help on F1, German in Qt's own dialogs, the wizard's keyboard
// path, and a key history that keeps a key chosen with quillmark-cli meanwhile.

#include "app/HistoryMerge.h"
#include "app/Settings.h"
#include "ops/KeyHistory.h"
#include "ops/KeySession.h"
#include "ops/PadLedger.h"
#include "ops/PadRecord.h"
#include "texts/Texts.h"
#include "ui/CommandIds.h"
#include "ui/FocusRing.h"
#include "ui/HelpDialog.h"
#include "ui/KeyBox.h"
#include "ui/KeySourceList.h"
#include "ui/KeySourcesPage.h"
#include "ui/KeyWizard.h"
#include "ui/PasswordDialog.h"
#include "ui/QtTranslations.h"
#include "ui/ScriptedKeyWizardUi.h"
#include "ui/SecretBuffer.h"
#include "ui/SettingsDialog.h"
#include "ui/Strings.h"
#include "ui/TestRegistry.h"
#include "ui/TextEditor.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace qm;
using qmtest::ScriptedMainDialog;

namespace {

// True when some pixel of the window differs inside the band of width margin around rect.
bool BandChanged(const QImage& before, const QImage& after, const QRect& rect, int margin)
{
    const QRect outer = rect.adjusted(-margin, -margin, margin, margin).intersected(before.rect());
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (rect.contains(x, y))
                continue;
            if (before.pixel(x, y) != after.pixel(x, y))
                return true;
        }
    }
    return false;
}

QImage Shot(QWidget* window)
{
    QCoreApplication::processEvents();
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class NewUserTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Settings m_settings;

    QString path(const QString& name) const { return m_dir.path() + "/" + name; }
    std::string iniPath() const { return path("quillmark.INI").toStdString(); }

    // Tabs through every control of window and checks that each, once focused, has the ring
    // and that pixels just outside it changed: the focus shows wherever it goes.
    static void focusShowsOnEveryControl(QWidget* window, int atLeast)
    {
        QVERIFY(QTest::qWaitForWindowActive(window));
        QList<QWidget*> seen;
        for (int step = 0; step < 40; ++step) {
            QWidget* before = QApplication::focusWidget();
            const QImage shotBefore = Shot(window);
            QTest::keyClick(before ? before : window, Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            QVERIFY(now);
            if (seen.contains(now))
                break;
            seen << now;
            QCOMPARE(FocusRingTarget(), now);
            const QRect rect(now->mapTo(window, QPoint(0, 0)), now->size());
            const QImage shotAfter = Shot(window);
            QVERIFY2(BandChanged(shotBefore, shotAfter, rect, FocusRing::kWidth),
                     qPrintable(QStringLiteral("no visible change around %1 '%2'")
                                    .arg(QString::fromLatin1(now->metaObject()->className()), now->accessibleName())));
        }
        QVERIFY2(seen.size() >= atLeast, qPrintable(QString::number(seen.size())));
    }

private slots:
    void initTestCase()
    {
        InstallGermanQtTranslations();
        InstallFocusRing();
    }

    void init()
    {
        m_settings = DefaultSettings();
        QFile::remove(path("quillmark.INI"));
        ResetHistoryNotes();
    }

    // The closed box shows the file name and "position / size" at the first window size, with
    // the folders shortened in their middle; the list and the tooltip keep the whole line.
    void keyBoxShowsNameAndPositionAtTheDefaultWidth()
    {
        const QString folder = path("Gemeinsame Schluessel/fuer Anna und Ben/2026/Dezember");
        QVERIFY(QDir().mkpath(folder));
        const QString key = folder + "/gemeinsam.pad";
        QVERIFY(qmtest::WriteAll(key, std::string(1 << 20, '\x33')));
        QVERIFY(UseKeyFile(m_settings, key.toStdString()));
        m_settings.keys[0].consumed = 2048;
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.frameGeometry().width(), 500); // the first start's size

        auto* box = qobject_cast<KeyBox*>(window.keyBox());
        QVERIFY(box);
        const QString line = key + QStringLiteral(" ( 2.0 KB /  1.0 MB,  0.20%)");
        QCOMPARE(box->itemText(0), line);
        // The whole line, then the key's fingerprint.
        QVERIFY2(box->toolTip().startsWith(line + QStringLiteral("\nFingerabdruck: ")), qPrintable(box->toolTip()));
        const QString shown = box->shownText();
        QVERIFY2(shown != line, qPrintable(shown)); // too long for the box: the test must cut
        QVERIFY2(shown.contains(QStringLiteral("/gemeinsam.pad ( 2.0 KB /  1.0 MB")), qPrintable(shown));
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(box->fontMetrics().horizontalAdvance(shown) <= box->width());
    }

    // A long file name (33 characters) gives way in its middle; "position / size" stays in sight
    // whole, and what the box shows fits the part of the box the style draws the text into.
    void keyBoxKeepsThePositionForALongFileName()
    {
        const QString folder = path("Gemeinsame Schluessel/fuer Anna und Ben");
        QVERIFY(QDir().mkpath(folder));
        const QString key = folder + "/schluessel-fuer-den-austausch.pad";
        QCOMPARE(QFileInfo(key).fileName().size(), 33);
        QVERIFY(qmtest::WriteAll(key, std::string(1 << 20, '\x33')));
        QVERIFY(UseKeyFile(m_settings, key.toStdString()));
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* box = qobject_cast<KeyBox*>(window.keyBox());
        const QString line = key + QStringLiteral(" (0 /  1.0 MB,  0.00%)");
        // The whole line, then the key's fingerprint.
        QVERIFY2(box->toolTip().startsWith(line + QStringLiteral("\nFingerabdruck: ")), qPrintable(box->toolTip()));
        const QString shown = box->shownText();
        // The name's start and end, and the whole of "(position / size, share)".
        QVERIFY2(shown.contains(QStringLiteral("/schlu")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral(".pad (0 /  1.0 MB,  0.00%)")), qPrintable(shown));
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        QVERIFY2(box->fontMetrics().horizontalAdvance(shown) <= field.width() - 2, qPrintable(shown));
    }

    void keyLinesElideFoldersFirstThenTheName_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("mustKeep");
        const QString tail = QStringLiteral(" (512 / 1.0 MB,  0.05% - rd)");
        const QString position = QStringLiteral(" (512 / 1.0 MB");
        QTest::newRow("long folders") << "/home/anna/sehr/lange/ordner/namen/schluessel/k.pad" + tail
                                      << "/k.pad" + position;
        QTest::newRow("long name") << "/k/ein-sehr-langer-schluesselname-der-nicht-passt-und-noch-laenger.pad" + tail
                                   << ".pad" + position;
        QTest::newRow("no folder") << "ein-schluessel-im-arbeitsordner-mit-langem-namen-und-mehr.pad" + tail
                                   << ".pad" + position;
        QTest::newRow("folder holds \" (\"")
            << "/home/a (alt)/viele/weitere/ordner/hier/k (2).pad" + tail << "/k (2).pad" + position;
        QTest::newRow("short name, long share")
            << "/home/anna/schluessel/gemeinsam.pad" + tail << "/gemeinsam.pad" + position;
    }
    void keyLinesElideFoldersFirstThenTheName()
    {
        QFETCH(QString, line);
        QFETCH(QString, mustKeep);
        const QFontMetrics metrics(QApplication::font());
        const int width = metrics.horizontalAdvance(line) * 2 / 3;
        const QString shown = ElideKeyLine(line, metrics, width);
        QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
        QVERIFY2(shown.contains(mustKeep), qPrintable(shown));
        QVERIFY(shown.contains(QChar(0x2026)));
        QCOMPARE(ElideKeyLine(line, metrics, metrics.horizontalAdvance(line)), line);
        // Narrower than the position part itself: what fits, never wider than the box.
        const QString tiny = ElideKeyLine(line, metrics, 40);
        QVERIFY(metrics.horizontalAdvance(tiny) <= 40);
    }

    void firstStartHintIsReadableWhole()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* box = qobject_cast<KeyBox*>(window.keyBox());
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->shownText(), Text(Str::NoKeyShortHint));
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->shownText()) <= field.width() - 4,
                 qPrintable(QStringLiteral("%1 > %2")
                                .arg(box->fontMetrics().horizontalAdvance(box->shownText()))
                                .arg(field.width())));
        QCOMPARE(box->toolTip(), Text(Str::NoKeyHint));
    }

    void focusIsVisibleInTheMainWindow()
    {
        QVERIFY(qmtest::WriteAll(path("key.pad"), std::string(4096, '\x44')));
        QVERIFY(UseKeyFile(m_settings, path("key.pad").toStdString()));
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        window.activateWindow();
        window.editor()->setFocus();
        // Editor, Verschlüsseln, Entschlüsseln, Beenden, key box, "..."
        focusShowsOnEveryControl(&window, 6);
    }

    void focusIsVisibleInDialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("atLeast");
        QTest::newRow("Einstellungen") << QStringLiteral("settings") << 10;
        QTest::newRow("Passwort") << QStringLiteral("password") << 2;
        QTest::newRow("Schlüsselgenerator") << QStringLiteral("wizard") << 3;
    }
    void focusIsVisibleInDialogs()
    {
        QFETCH(QString, dialog);
        QFETCH(int, atLeast);
        SecretBuffer password;
        qmtest::ScriptedKeyWizardUi ui;
        KeySession session(m_settings, {});
        std::unique_ptr<QWidget> window;
        if (dialog == "settings")
            window = std::make_unique<SettingsDialog>(m_settings, nullptr);
        else if (dialog == "password")
            window = std::make_unique<PasswordDialog>(nullptr, QStringLiteral("Passwort eingabe:"), 255, password);
        else {
            auto wizard = std::make_unique<KeyWizard>(session, ui, nullptr);
            wizard->setKeyPath(path("neu.pad").toStdString());
            wizard->show();
            wizard->next();
            window = std::move(wizard);
        }
        window->show();
        window->activateWindow();
        focusShowsOnEveryControl(window.get(), atLeast);
    }

    void f1OpensTheHelp()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.editor()->setFocus();
        QCOMPARE(window.action(CmdHelp)->text(), QStringLiteral("&Hilfe"));
        QCOMPARE(window.action(CmdHelp)->shortcut(), QKeySequence(Qt::Key_F1));
        QString title;
        QString text;
        qmtest::OnModal<HelpDialog>([&](HelpDialog* help) {
            title = help->windowTitle();
            text = help->browser()->toPlainText();
            QTest::keyClick(help, Qt::Key_Escape);
        });
        QTest::keyClick(window.editor(), Qt::Key_F1);
        QCOMPARE(title, Text(Str::HelpTitle));
        for (const char* heading : {"Erste Schritte", "Dateien", "Einen Schlüssel zu zweit verwenden",
                                    "Was das Programm aufzeichnet", "Was es nicht sehen kann"})
            QVERIFY2(text.contains(QString::fromUtf8(heading)), heading);
        QVERIFY(window.editor()->isEmpty()); // F1 typed nothing
        // The state folder where this run keeps it (XDG_STATE_HOME when set), not a fixed one.
        QVERIFY2(text.contains(QFile::decodeName(PadRecordFolder().c_str())), qPrintable(text));
    }

    // Every menu path the help names ("Menü → Eintrag") is a menu and an item of the window, as
    // written; and the help names the editor's context menu and "Auswahl entfernen" as they are.
    void helpNamesOnlyMenusThatExist()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        const QString help = Text(Str::HelpText);
        const auto plain = [](QString text) {
            text = text.section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
            while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            return text;
        };
        const QRegularExpression menuPath(QString::fromUtf8("<i>([^<→]+) → ([^<]+)</i>"));
        int named = 0;
        for (auto match = menuPath.globalMatch(help); match.hasNext(); ++named) {
            const auto found = match.next();
            const QString menuName = found.captured(1);
            const QString itemName = found.captured(2);
            bool exists = false;
            for (QAction* menuAction : window.menuBar()->actions())
                if (plain(menuAction->text()) == menuName && menuAction->menu())
                    for (QAction* item : menuAction->menu()->actions())
                        exists = exists || plain(item->text()) == itemName;
            QVERIFY2(exists, qPrintable(menuName + QString::fromUtf8(" → ") + itemName));
        }
        QVERIFY(named >= 5);
    }

    // The editor's context menu holds the program's own commands, and deleting a selection there
    // is "Auswahl entfernen", which can be undone; "Löschen" is only the discard of the menu.
    void editorContextMenuOffersTheProgramsOwnCommands()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setEditorBytes("Hallo Welt");
        window.editor()->selectAll();
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* action : menu->actions())
                shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
            for (QAction* action : menu->actions())
                if (action->text() == Text(Str::RemoveSelection)) {
                    QVERIFY(action->isEnabled());
                    action->trigger();
                }
            menu->close();
        });
        emit window.editor()->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(shown, QStringList({QString::fromUtf8("&Rückgängig\tStrg+Z"), "-", "&Ausschneiden\tStrg+X",
                                     "&Kopieren\tStrg+C", QString::fromUtf8("&Einfügen\tStrg+V"), "Auswahl en&tfernen",
                                     "-", "Alles &markieren"}));
        QVERIFY(!shown.join(QString()).contains(QString::fromUtf8("Löschen")));
        QVERIFY(window.editor()->isEmpty());
        window.runCommand(CmdUndo);
        QCOMPARE(window.editorBytes(), std::string("Hallo Welt"));
    }

    // Whatever LANG says, Qt's file dialog shows sizes and dates in German.
    void qtDialogsShowSizesAndDatesInGerman()
    {
        QVERIFY(qmtest::WriteAll(path("a.txt"), std::string(62, 'x')));
        QFile file(path("a.txt"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 3), QTime(10, 0)), QFileDevice::FileModificationTime));
        file.close();
        QFileDialog dialog(nullptr, QString(), m_dir.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        QModelIndex index;
        QTRY_VERIFY((index = model->index(path("a.txt"))).isValid() &&
                    !model->data(index.siblingAtColumn(1)).toString().isEmpty());
        const QString size = model->data(index.siblingAtColumn(1)).toString();
        const QString date = model->data(index.siblingAtColumn(3)).toString();
        const QString sizeHeader = model->headerData(1, Qt::Horizontal).toString();
        QVERIFY2(!size.contains(QStringLiteral("bytes")), qPrintable(size));
        QVERIFY2(size.startsWith(QStringLiteral("62 Byte")), qPrintable(size));
        QVERIFY2(date.startsWith(QStringLiteral("03.12.")), qPrintable(date));
        QCOMPARE(sizeHeader, QStringLiteral("Größe"));
        QCOMPARE(QLocale().monthName(12, QLocale::ShortFormat).left(3), QStringLiteral("Dez"));
    }

    // After "Neu erstellen" the keyboard is on "Weiter", the next step, not on "Zurück".
    void afterCreatingTheFocusGoesToTheNextStep()
    {
        QVERIFY(qmtest::WriteAll(path("source.bin"), std::string(3000, '\x21')));
        qmtest::ScriptedKeyWizardUi ui;
        KeySession session(m_settings, {});
        KeyWizard wizard(session, ui, nullptr);
        wizard.setKeyPath(path("neu.pad").toStdString());
        wizard.show();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        wizard.next();
        KeySourcesPage* sources = wizard.sourcesPage();
        ui.sourceAnswer = {path("source.bin")};
        QTest::mouseClick(sources->addFilesButton(), Qt::LeftButton);
        sources->createButton()->setFocus();
        QTest::keyClick(sources->createButton(), Qt::Key_Space);
        QVERIFY(wizard.keyWritten());
        // The window's own focus: what has the keyboard once the wizard is active again (the
        // progress window took the activation away from it meanwhile).
        QTRY_COMPARE(wizard.focusWidget(), wizard.button(QWizard::NextButton));
    }

    // quillmark-cli makes another key current while the desktop program runs; closing the
    // window saves a history that holds both, the one chosen last first.
    void historyKeepsAKeyChosenWithTheCliMeanwhile_data()
    {
        QTest::addColumn<bool>("desktopChoosesLater");
        QTest::newRow("cli last") << false;
        QTest::newRow("desktop last") << true;
    }
    void historyKeepsAKeyChosenWithTheCliMeanwhile()
    {
#ifndef QUILLMARK_CLI
        QSKIP("built without quillmark-cli");
#else
        QFETCH(bool, desktopChoosesLater);
        for (const char* name : {"a.pad", "b.pad", "cli.pad"})
            QVERIFY(qmtest::WriteAll(path(name), std::string(4096, '\x55')));
        // The program's start: the history as the file holds it.
        Settings start = DefaultSettings();
        QVERIFY(UseKeyFile(start, path("a.pad").toStdString()));
        QVERIFY(UseKeyFile(start, path("b.pad").toStdString()));
        start.keys[0].consumed = 100;
        QVERIFY(SaveSettings(start, iniPath()));
        ResetHistoryNotes();
        LoadSettings(m_settings, iniPath());
        QCOMPARE(KeyPaths(m_settings),
                 (std::vector<std::string>{path("b.pad").toStdString(), path("a.pad").toStdString()}));

        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        auto useKeyWithCli = [this] {
            QProcess cli;
            cli.setWorkingDirectory(m_dir.path());
            cli.start(QStringLiteral(QUILLMARK_CLI),
                      {QStringLiteral("--ini"), path("quillmark.INI"), QStringLiteral("use-key"), path("cli.pad")});
            QVERIFY(cli.waitForFinished(30000));
            QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        };
        auto pickAInTheBox = [&window] {
            window.keyBox()->setCurrentIndex(1); // a.pad, as a click in the list does
            QCOMPARE(window.settings().keys[0].path.substr(window.settings().keys[0].path.size() - 5),
                     std::string("a.pad"));
        };
        if (desktopChoosesLater) {
            useKeyWithCli();
            QTest::qWait(20); // the file's time and the pick's time must differ
            pickAInTheBox();
        } else {
            pickAInTheBox();
            QTest::qWait(20);
            useKeyWithCli();
        }
        window.runCommand(CmdClose);
        QVERIFY(!window.isVisible());
        QVERIFY(SaveSettingsNow(m_settings, iniPath())); // as the program does when its window closed

        Settings saved;
        LoadSettings(saved, iniPath());
        const std::string a = path("a.pad").toStdString();
        const std::string b = path("b.pad").toStdString();
        const std::string cli = path("cli.pad").toStdString();
        const std::vector<std::string> expected =
            desktopChoosesLater ? std::vector<std::string>{a, cli, b} : std::vector<std::string>{cli, a, b};
        QCOMPARE(KeyPaths(saved), expected);
        // Positions survive the merge: b.pad's 100 is not lowered.
        QCOMPARE(saved.keys[2].consumed, 100u);
#endif
    }
};

} // namespace

QM_REGISTER_TEST(NewUserTest);
#include "NewUserTest.moc"
