// The main window itself: layout, minimum size, menu enabling, keys, copying, window position.

#include "app/Settings.h"
#include "ops/KeyHistory.h"
#include "ui/AboutDialog.h"
#include "ui/CommandIds.h"
#include "ui/TestRegistry.h"
#include "ui/TextEditor.h"
#include "ui/UiTestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <fstream>

#include <utility>
#include <vector>

using namespace qm;
using qmtest::ScriptedMainDialog;

namespace {

// Each test builds its own ScriptedMainDialog over m_settings and an INI file in the temporary
// folder. init resets both, so key histories and stored window rectangles do not carry over from
// one test to the next.
class MainDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The window changes this object in place: choosing a key in the box reorders keys, and later
    // tests read the result back from here.
    Settings m_settings;

    // The INI file lives in the test's temporary folder, so window positions and settings written
    // by one test stay there for the next until init removes the file.
    std::string iniPath() const { return (m_dir.path() + "/quillmark.INI").toStdString(); }

private slots:
    void init()
    {
        // Without the file every window opens as on a first start, which
        // opensAtTheStoredRectangleOrTheDefaultOne relies on for its 500 by 500 default.
        QFile::remove(QString::fromStdString(iniPath()));
        m_settings = DefaultSettings();
    }

    void laysOutControlsForTheClientSize_data()
    {
        QTest::addColumn<QSize>("windowSize");
        // 500 by 500 is the frame size of a first start; the second row checks sizes that are not
        // round numbers.
        QTest::newRow("default") << QSize(500, 500);
        QTest::newRow("large") << QSize(913, 677);
    }
    void laysOutControlsForTheClientSize()
    {
        QFETCH(QSize, windowSize);
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        window.resize(windowSize - (window.frameGeometry().size() - window.size()));
        // Lets the resize and layout take effect before any geometry is read.
        QCoreApplication::processEvents();
        const int cx = window.clientArea()->width();
        const int cy = window.clientArea()->height();
        QCOMPARE(window.frameGeometry().size(), windowSize);
        QCOMPARE(cx, window.width()); // the menu bar lies above the client area
        QVERIFY(cy < window.height());
        // Controls are anchored left and top at fixed offsets, or right and bottom through cx and
        // cy. At a client width of 500 the editor spans x 10 to 380 and the buttons x 390 to 490,
        // leaving 10 pixels at each edge.
        const std::pair<int, QRect> expected[] = {
            {CtlEditor, QRect(10, 10, cx - 130, cy - 70)},    {CtlEncryptButton, QRect(cx - 110, 50, 100, 25)},
            {CtlDecryptButton, QRect(cx - 110, 85, 100, 25)}, {CtlExitButton, QRect(cx - 110, cy - 85, 100, 25)},
            {CtlPicture, QRect(cx - 76, 10, 32, 32)},         {CtlKeyLabel, QRect(10, cy - 50, 60, 20)},
            {CtlKeyBox, QRect(70, cy - 55, cx - 220, 20)},    {CtlBrowseButton, QRect(cx - 140, cy - 55, 20, 22)},
            {CtlStatusLine, QRect(10, cy - 25, cx - 20, 20)},
        };
        for (const auto& [id, rect] : expected) {
            // The control id is the failure message, so a mismatch names the control.
            QVERIFY2(window.control(id)->geometry() == rect, qPrintable(QString::number(id)));
            QVERIFY(window.control(id)->isVisible());
        }
    }

    void cannotShrinkBelowTheMinimum()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        // A request far below the minimum is clamped to exactly 350 by 250, not just to something
        // larger.
        window.resize(100, 80);
        QCOMPARE(window.size(), QSize(350, 250));
        QCOMPARE(window.minimumSize(), QSize(350, 250));
    }

    void opensAtTheStoredRectangleOrTheDefaultOne()
    {
        {
            ScriptedMainDialog window(m_settings, iniPath());
            window.show();
            // First start: 500 by 500, centred on the screen.
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            QCOMPARE(window.frameGeometry().size(), QSize(500, 500));
            // Centring on the available area: on a 1920 by 1080 screen at the origin the frame's
            // top left is at (710, 290).
            QCOMPARE(window.frameGeometry().topLeft(),
                     QPoint(screen.x() + (screen.width() - 500) / 2, screen.y() + (screen.height() - 500) / 2));
            window.move(10, 20);
            // Same border subtraction as in the layout test, so the frame becomes 600 by 400.
            window.resize(QSize(600, 400) - (window.frameGeometry().size() - window.size()));
            // The stored rectangle is read only after the window closes and the block ends, so one
            // of these steps must write it.
            window.done(QDialog::Accepted);
        }
        WindowRect stored;
        QVERIFY(LoadWindowPos(iniPath(), stored));
        // The stored values are the frame's left, top, width and height, not the client area; the
        // vectors show all four on a failure.
        QCOMPARE((std::vector<int>{stored.left, stored.top, stored.width, stored.height}),
                 (std::vector<int>{10, 20, 600, 400}));
        ScriptedMainDialog again(m_settings, iniPath());
        again.show();
        // A second window restores exactly that frame rectangle.
        QCOMPARE(again.frameGeometry(), QRect(10, 20, 600, 400));
    }

    // A rectangle stored at another scale or on a larger screen comes back inside the screen.
    void storedRectangleBeyondTheScreenComesBackOnIt_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::newRow("beyond the bottom right") << QRect(5000, 4000, 400, 300);
        QTest::newRow("above the top left") << QRect(-900, -700, 400, 300);
        // 9000 by 9000 cannot fit, so this row only checks that the window lies inside the screen.
        QTest::newRow("larger than the screen") << QRect(10, 20, 9000, 9000);
    }
    void storedRectangleBeyondTheScreenComesBackOnIt()
    {
        QFETCH(QRect, stored);
        // The rectangle is written directly, before any window exists, so the first window reads
        // it on start.
        QVERIFY(SaveWindowPos(iniPath(), WindowRect{stored.x(), stored.y(), stored.width(), stored.height()}));
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The message prints the actual frame when it lies partly off the screen.
        QVERIFY2(screen.contains(window.frameGeometry()), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                                         .arg(window.frameGeometry().x())
                                                                         .arg(window.frameGeometry().y())
                                                                         .arg(window.frameGeometry().width())
                                                                         .arg(window.frameGeometry().height())));
        // The stored size is kept only when it fits; a larger one is shrunk, so its size is not
        // compared.
        if (stored.width() <= screen.width())
            QCOMPARE(window.frameGeometry().size(), stored.size());
    }

    void enablesMenuItemsByTheEditorState_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectionLength");
        // hasText and hasSelection are the expected enabled states of the text-dependent commands
        // for each row.
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<bool>("hasSelection");
        QTest::newRow("empty editor") << QString() << 0 << false << false;
        QTest::newRow("text, no selection") << QStringLiteral("eins zwei") << 0 << true << false;
        QTest::newRow("selection") << QStringLiteral("eins zwei") << 4 << true << true;
    }
    void enablesMenuItemsByTheEditorState()
    {
        QFETCH(QString, text);
        QFETCH(int, selectionLength);
        QFETCH(bool, hasText);
        QFETCH(bool, hasSelection);
        ScriptedMainDialog window(m_settings, iniPath());
        window.editor()->setPlainText(text);
        QTextCursor cursor = window.editor()->textCursor();
        cursor.setPosition(0);
        // Anchor 0 and position selectionLength: a length of 0 leaves no selection, and 4 selects
        // "eins".
        cursor.setPosition(selectionLength, QTextCursor::KeepAnchor);
        window.editor()->setTextCursor(cursor);
        // The menu state is recomputed by this explicit call; the window is never shown in this
        // test.
        window.updateMenuState();

        QCOMPARE(window.action(CmdEncryptText)->isEnabled(), hasText);
        QCOMPARE(window.action(CmdDecryptText)->isEnabled(), hasText);
        QCOMPARE(window.action(CmdCopy)->isEnabled(), hasSelection);
        QCOMPARE(window.action(CmdCut)->isEnabled(), hasSelection);
        // These commands stay enabled in every row, the empty editor included.
        for (const int always : {CmdPaste, CmdSelectAll, CmdClear, CmdLoadText, CmdSaveText, CmdSettings})
            QVERIFY(window.action(always)->isEnabled());
        // The buttons stay enabled too, even with no text to encrypt.
        for (const int button : {CtlEncryptButton, CtlDecryptButton, CtlExitButton, CtlBrowseButton})
            QVERIFY(window.control(button)->isEnabled());
    }

    void escapeNeverCloses()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        // Escape is tried on the editor, the key box, a button and the dialog itself, since each
        // could pass the key on differently.
        for (QWidget* target : {static_cast<QWidget*>(window.editor()), static_cast<QWidget*>(window.keyBox()),
                                window.control(CtlEncryptButton), static_cast<QWidget*>(&window)}) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
            QVERIFY(window.isVisible());
        }
        // A QDialog's result starts at 0, so 0 here means no Escape ever finished the dialog.
        QCOMPARE(window.result(), 0);
    }

    void enterInTheKeyBoxMovesToTheEditor()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        // Focus changes and key clicks need an active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.keyBox()->setFocus();
        QTest::keyClick(window.keyBox(), Qt::Key_Return);
        QVERIFY(window.isVisible());
        // Return neither ends the dialog through a default button nor stays in the box: the
        // keyboard moves on to the editor.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.editor()));
    }

    void enterInTheOpenKeyListTakesTheLineAndMovesToTheEditor()
    {
        QVERIFY(UseKeyFile(m_settings, (m_dir.path() + "/a.pad").toStdString()));
        // The newest key heads the list, so the box shows b.pad in row 0 and a.pad in row 1.
        QVERIFY(UseKeyFile(m_settings, (m_dir.path() + "/b.pad").toStdString()));
        ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.keyBox()->setFocus();
        // With the popup open, Return goes to the list view, not to the box.
        window.keyBox()->showPopup();
        QAbstractItemView* list = window.keyBox()->view();
        // The popup shows asynchronously, so QTRY polls until it is visible.
        QTRY_VERIFY(list->isVisible());
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QVERIFY(window.isVisible());
        // Taking row 1 makes a.pad current, which moves it to the front of m_settings.keys.
        QCOMPARE(m_settings.keys[0].path, (m_dir.path() + "/a.pad").toStdString());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.editor()));
    }

    void copyTakesTheWholeText()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        window.editor()->setPlainText(QStringLiteral("eins zwei\ndrei"));
        QTextCursor cursor = window.editor()->textCursor();
        cursor.setPosition(5);
        // Selects "zwei", characters 5 to 9, to show that Copy ignores a partial selection.
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        window.editor()->setTextCursor(cursor);
        window.runCommand(CmdCopy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("eins zwei\ndrei"));
        // After copying, the whole text is selected: 4 + 1 + 4 + 1 + 4 = 14 characters.
        QCOMPARE(window.editor()->textCursor().selectedText().size(), 14);
    }

    void editorUsesAFixedPitchFont()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        // QFontInfo reports the font that was actually resolved, not the one that was requested.
        QVERIFY(QFontInfo(window.editor()->font()).fixedPitch());
    }

    void commandWithoutHandlerOnlyBeeps()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        // Every command of the window is routed (the key wizard and the generator test have their
        // own tests); a number without a handler only beeps.
        window.runCommand(9999);
        // beeps counts the beeps of the scripted window; 9999 has no handler.
        QCOMPARE(window.beeps, 1);
        int routed = 0;
        window.setCommandHandler(CmdEncryptFiles, [&routed] { ++routed; });
        // Triggering the menu action reaches the handler set just before it, so menu actions run
        // through the same routing as runCommand.
        window.action(CmdEncryptFiles)->trigger();
        QCOMPARE(routed, 1);
    }

    void keyBoxAndBrowseButtonChooseTheCurrentKey()
    {
        const QString first = m_dir.path() + "/first.pad";
        const QString second = m_dir.path() + "/second.pad";
        QVERIFY(qmtest::WriteAll(first, std::string(1024, 'a')));
        // Keys of different sizes, so their lines in the box differ.
        QVERIFY(qmtest::WriteAll(second, std::string(2048, 'b')));
        ScriptedMainDialog window(m_settings, iniPath());
        // fileToOpen is what the scripted window's file dialog answers; each Browse adds that file
        // as a new key.
        window.fileToOpen = first;
        window.runCommand(CtlBrowseButton);
        window.fileToOpen = second;
        window.runCommand(CtlBrowseButton);
        QCOMPARE(window.keyBox()->count(), 2);
        QCOMPARE(window.keyBox()->currentIndex(), 0);
        // The key chosen last heads the box, and its line is the path followed by " (" and the
        // position part.
        QVERIFY(window.keyBox()->itemText(0).startsWith(second + " ("));
        // After a successful choice the status line is back at the ready text.
        QCOMPARE(window.status(), std::string("Bereit."));
        Settings saved;
        LoadSettings(saved, iniPath());
        // Choosing a key saves the settings to the INI file at once.
        QCOMPARE(saved.keyCount, 2);

        // Picking an existing line makes its key current and moves it to the front, without adding
        // a third entry.
        window.keyBox()->setCurrentIndex(1); // the line of the first key
        QCOMPARE(m_settings.keys[0].path, first.toStdString());
        QCOMPARE(window.keyBox()->count(), 2);
    }

    // A key whose name is not UTF-8 has no text that gives its bytes back: the box keeps the
    // bytes of each line, so choosing it takes that very key and adds no phantom entry.
    void keyBoxChoosesAKeyWhoseNameIsNotUtf8()
    {
        const std::string plain = (m_dir.path() + "/plain.pad").toStdString();
        // The path is built as bytes with encodeName, and the file is written through
        // std::ofstream, so the non-UTF-8 name reaches the file system unchanged.
        const std::string odd = QFile::encodeName(m_dir.path()).toStdString() + "/schl\xfcssel.pad";
        QVERIFY(qmtest::WriteAll(QString::fromStdString(plain), std::string(1024, 'a')));
        {
            std::ofstream out(odd, std::ios::binary);
            out << std::string(2048, 'b');
        }
        ScriptedMainDialog window(m_settings, iniPath());
        QVERIFY(ChooseKeyFile(m_settings, odd, iniPath(), window));
        // plain is chosen last, so it is row 0 and the odd key is row 1.
        QVERIFY(ChooseKeyFile(m_settings, plain, iniPath(), window));
        QCOMPARE(window.keyBox()->count(), 2);
        window.keyBox()->setCurrentIndex(1); // the line of the odd key
        QCOMPARE(m_settings.keyCount, 2);
        QCOMPARE(m_settings.keys[0].path, odd);
        QCOMPARE(m_settings.keys[1].path, plain);
        // No message box was raised on the way, not even a warning.
        QVERIFY(window.messages.empty());
    }

    void aboutFromTheMenuSetsTheStatus()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        // A status other than the ready text, so resetting it is visible.
        window.setStatus("anders");
        bool shown = false;
        // OnModal closes the About dialog with Escape as soon as it opens, and shown records that
        // it opened.
        qmtest::OnModal<AboutDialog>([&shown](AboutDialog* dialog) {
            shown = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        window.action(CmdAbout)->trigger();
        QVERIFY(shown);
        QCOMPARE(window.status(), std::string("Bereit."));
    }

    void messageBoxShowsPathsAsWritten()
    {
        // The read-only warning names the key path on its first line; a path with markup in it
        // must not be rendered as markup.
        const std::string text =
            "Die Schl\u00fcsseldatei \"/k/<b>a</b> &lt;1&gt;.pad\" ist schreibgesch\u00fctzt.\nzwei";
        // A precondition: Qt would guess this text is rich, so only an explicit plain format keeps
        // the markup visible.
        QVERIFY(Qt::mightBeRichText(QString::fromStdString(text)));
        ScriptedMainDialog window(m_settings, iniPath());
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        qmtest::OnModal<QMessageBox>([&](QMessageBox* box) {
            // qt_msgbox_label is the object name of QMessageBox's own text label.
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                shown = label->text();
                format = label->textFormat();
            }
            box->accept();
        });
        // The qualified call runs MainDialog's own showMessage rather than whatever
        // ScriptedMainDialog puts in its place, so a real QMessageBox opens.
        window.MainDialog::showMessage(text, "Achtung!", MessageIcon::Warning);
        QCOMPARE(shown, QString::fromStdString(text));
        QCOMPARE(format, Qt::PlainText);
    }

    void fileDialogFiltersListEveryName()
    {
        // Pipe-separated description and pattern pairs with a trailing pipe become Qt's
        // ";;"-joined filters, and "*.*" becomes "*".
        const std::pair<const char*, const char*> cases[] = {
            {"Alle Dateien (*.*)|*.*|", "Alle Dateien (*)"},
            {"Schüssel Dateien (*.pad)|*.pad|Alle Dateien (*.*)|*.*|", "Schüssel Dateien (*.pad);;Alle Dateien (*)"},
            {"Verschlüsselte Dateien (*.qmk)|*.qmk|", "Verschlüsselte Dateien (*.qmk)"},
            {"Text Dateien (*.txt)|*.txt|", "Text Dateien (*.txt)"},
        };
        for (const auto& [pairs, filter] : cases)
            QCOMPARE(FileDialogFilter(QString::fromUtf8(pairs)), QString::fromUtf8(filter));

        // What the dialog lists with the filter of every file: names without a dot as well.
        QVERIFY(qmtest::WriteAll(m_dir.filePath(QStringLiteral("README")), "x"));
        QVERIFY(qmtest::WriteAll(m_dir.filePath(QStringLiteral("a.txt")), "x"));
        QFileDialog dialog(nullptr, QString(), m_dir.path(),
                           FileDialogFilter(QStringLiteral("Alle Dateien (*.*)|*.*|")));
        // Only the non-native dialog has a QFileSystemModel child to inspect.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        const QModelIndex folder = model->index(m_dir.path());
        // The model fills the folder asynchronously, so QTRY waits for the two files.
        QTRY_COMPARE(model->rowCount(folder) >= 2, true);
        QStringList names;
        for (int row = 0; row < model->rowCount(folder); ++row)
            names << model->fileName(model->index(row, 0, folder));
        // README has no dot, so only the translated "*" filter lists it; the message shows every
        // listed name.
        QVERIFY2(names.contains(QStringLiteral("README")), qPrintable(names.join(QLatin1Char(','))));
        QVERIFY(names.contains(QStringLiteral("a.txt")));
    }

    void menuBarHoldsEveryItemInOrder()
    {
        // "-" stands for a separator.
        const std::vector<std::pair<const char*, std::vector<const char*>>> menus = {
            {"&Datei",
             {"&Öffnen ..", "&Speichern unter..", "-", "&Verschlüsseln", "&Entschlüsseln", "-", "&Schliessen"}},
            {"&Bearbeiten",
             {"&Rückgängig\tStrg+Z", "-", "&Ausschneiden\tStrg+X", "&Kopieren\tStrg+C", "&Einfügen\tStrg+V", "-",
              "Alles &markieren", "-", "&Löschen"}},
            {"&Kryptographie",
             {"&Schlüssel Generator ..", "-", "Datei(en) &verschlüsseln ..", "Datei(en) &entschlüsseln ..", "-",
              "Datei(en) verschlüsseln (ASCII-6 Bit) ..", "Datei(en) entschlüsseln (ASCII-6 Bit) ..", "-",
              "Datei(en) umwandeln: &Binär--> ASCII-6 Bit ..", "Datei(en) umwandeln: &ASCII-6 Bit --> Binär .."}},
            {"&Einstellungen", {"&Einstellungen ...", "-", "&Testen (verschlüsseln/entschlüsseln/kodieren) .."}},
            {"&?", {"&Hilfe", "&Info über .."}},
        };
        ScriptedMainDialog window(m_settings, iniPath());
        const auto* bar = window.findChild<QMenuBar*>();
        QVERIFY(bar);
        QStringList expected;
        QStringList found;
        // Items get a two-space prefix, so menu titles and items can be told apart in one flat
        // list.
        for (const auto& [title, items] : menus) {
            expected << QString::fromUtf8(title);
            for (const char* item : items)
                expected << QStringLiteral("  ") + QString::fromUtf8(item);
        }
        for (const QAction* top : bar->actions()) {
            found << top->text();
            // Every top-level action is taken to have a menu; separators are written as "-" to
            // match the expected list.
            for (const QAction* item : top->menu()->actions())
                found << QStringLiteral("  ") + (item->isSeparator() ? QStringLiteral("-") : item->text());
        }
        // One comparison of the flattened lists shows any missing, extra or reordered entry.
        QCOMPARE(found, expected);
    }

    void menuHasEveryItem()
    {
        ScriptedMainDialog window(m_settings, iniPath());
        // The text after \t is the shortcut text shown in the menu entry.
        const std::pair<int, const char*> items[] = {
            {CmdLoadText, "&Öffnen .."},
            {CmdUndo, "&Rückgängig\tStrg+Z"},
            {CmdToAscii6, "Datei(en) umwandeln: &Binär--> ASCII-6 Bit .."},
            {CmdFromAscii6, "Datei(en) umwandeln: &ASCII-6 Bit --> Binär .."},
            {CmdSelfTest, "&Testen (verschlüsseln/entschlüsseln/kodieren) .."},
            {CmdAbout, "&Info über .."},
        };
        for (const auto& [id, text] : items)
            QCOMPARE(window.action(id)->text(), QString::fromUtf8(text));
        QCOMPARE(window.windowTitle(), QStringLiteral("Vexo - Quill-Mark Ciphering System"));
        // A new window starts with the ready text in its status line.
        QCOMPARE(window.statusLine()->text(), QStringLiteral("Bereit."));
    }
};

} // namespace

QM_REGISTER_TEST(MainDialogTest);
#include "MainDialogTest.moc"
