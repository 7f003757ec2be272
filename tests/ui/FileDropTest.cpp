// Files dropped on the main window or its editor run the matching file command on them, with no
// file dialog; other drags are refused.

#include "ui/FileDrop.h"
#include "app/Settings.h"
#include "ops/KeyHistory.h"
#include "ui/ModalAnswerer.h"
#include "ui/TestRegistry.h"
#include "ui/TextEditor.h"
#include "ui/UiTestSupport.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace qm;

namespace {

// Builds size bytes where byte i is (i * 37 + 11) & 0xFF, so i = 0 gives 11 and i = 7 gives 270 &
// 0xFF = 14; the fixed sequence lets a decrypted file be compared byte for byte with its source.
std::string Pattern(int size)
{
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (int i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((i * 37 + 11) & 0xFF);
    return bytes;
}

// The widget that receives a drop over widget: the toolkit passes drops on to the nearest
// ancestor that accepts drops.
QWidget* DropTarget(QWidget* widget)
{
    // Climbs the parents until one accepts drops; with none, the result is null and DropFiles
    // reports the drag as refused.
    while (widget && !widget->acceptDrops())
        widget = widget->parentWidget();
    return widget;
}

// Drags the files over widget and drops them there; true when the drag was accepted.
bool DropFiles(QWidget* widget, const QStringList& paths)
{
    QWidget* target = DropTarget(widget);
    if (!target)
        return false;
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // The events carry the centre of the target, in its own coordinates.
    const QPoint point(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A refused enter ends the drag without a drop event, as the toolkit does for a widget that
    // turned the drag away.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // True only when the target accepted the drop itself, not merely the drag entering it.
    return drop.isAccepted();
}

// Each test and each data row gets a new temporary folder with a 64 KB key file registered in
// m_settings, so earlier outputs and key use never carry over.
class FileDropTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    Settings m_settings;

    QString path(const QString& name) const { return m_dir->path() + "/" + name; }
    std::string iniPath() const { return path(QStringLiteral("quillmark.INI")).toStdString(); }

private slots:
    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir, which by default deletes its
        // folder.
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = DefaultSettings();
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("key.pad")), Pattern(64 * 1024)));
        QVERIFY(UseKeyFile(m_settings, path(QStringLiteral("key.pad")).toStdString()));
    }

    // Rows drop either on the editor or on the main window and answer the "binary or ASCII-6-bit?"
    // question with the named button.
    void droppedFilesRunTheirBatchWithoutAFileDialog_data()
    {
        QTest::addColumn<bool>("onEditor");
        QTest::addColumn<QString>("button"); // answer to "binary or ASCII-6-bit?"
        QTest::addColumn<QString>("suffix"); // of the encrypted file; empty: nothing encrypted
        QTest::newRow("editor, binary") << true << QStringLiteral("&Binär") << QStringLiteral(".qmk");
        QTest::newRow("window, ASCII-6") << false << QStringLiteral("&ASCII-6 Bit") << QStringLiteral(".asc");
        // Cancelling the question must stop the batch before a password is asked.
        QTest::newRow("cancelled") << true << QStringLiteral("Abbrechen") << QString();
    }
    void droppedFilesRunTheirBatchWithoutAFileDialog()
    {
        QFETCH(bool, onEditor);
        QFETCH(QString, button);
        QFETCH(QString, suffix);
        const std::string plainA = Pattern(700);
        const std::string plainB = Pattern(90);
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("a.txt")), plainA));
        QVERIFY(qmtest::WriteAll(path(QStringLiteral("b.bin")), plainB));
        qmtest::ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        // The editor is hit through its viewport, so DropTarget climbs from there to whichever
        // ancestor takes drops.
        QWidget* target = onEditor ? window.editor()->viewport() : static_cast<QWidget*>(&window);
        // Any file dialog is refused at once and counted; the count must stay 0, since drops
        // bypass the dialog.
        qmtest::ModalAnswerer<QFileDialog> fileDialogs([](QFileDialog* dialog) { dialog->reject(); });
        QStringList questions;
        // Each box's text is recorded and the button whose text equals the row's answer is
        // clicked.
        qmtest::ModalAnswerer<QMessageBox> boxes([&](QMessageBox* box) {
            questions << box->text();
            for (QAbstractButton* candidate : box->buttons())
                if (candidate->text() == button)
                    candidate->click();
        });

        // Files that do not end in a cipher suffix: the user picks the kind of encryption.
        window.passwords = {"Geheim"};
        QVERIFY(DropFiles(target, {path(QStringLiteral("a.txt")), path(QStringLiteral("b.bin"))}));
        // The question can appear after DropFiles returns, so the check polls until it does.
        QTRY_COMPARE(questions.size(), 1);
        QVERIFY(questions[0].contains(QStringLiteral("verschlüsselt")));
        if (suffix.isEmpty()) {
            // A short wait gives a late password request the chance to show before the count is
            // checked.
            QTest::qWait(50);
            QCOMPARE(window.passwordRequests, 0);
            QVERIFY(!QFile::exists(path(QStringLiteral("a.txt.qmk"))));
            QVERIFY(!QFile::exists(path(QStringLiteral("a.txt.asc"))));
            return;
        }
        QTRY_VERIFY(QFile::exists(path(QStringLiteral("b.bin") + suffix)));
        QCOMPARE(window.passwordRequests, 1);

        // The outputs dropped back: decrypted at once, as their suffix says, with no question.
        QFile::remove(path(QStringLiteral("a.txt")));
        window.passwords = {"Geheim"};
        QVERIFY(DropFiles(target, {path(QStringLiteral("a.txt") + suffix), path(QStringLiteral("b.bin") + suffix)}));
        QTRY_VERIFY(QFile::exists(path(QStringLiteral("~b.bin"))));
        QCOMPARE(qmtest::ReadAll(path(QStringLiteral("~a.txt"))), plainA);
        QCOMPARE(qmtest::ReadAll(path(QStringLiteral("~b.bin"))), plainB);
        // One password request for each of the two batches, and the question count stays at 1:
        // files with a cipher suffix are decrypted without asking.
        QCOMPARE(window.passwordRequests, 2);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(fileDialogs.count(), 0);
        QCOMPARE(QString::fromStdString(window.status()), QStringLiteral("Bereit."));
    }

    void onlyDragsOfLocalFilesAreTaken_data()
    {
        QTest::addColumn<QStringList>("local"); // names in the test folder; "." is the folder
        QTest::addColumn<QString>("web");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        // A single existing local file is the only case taken.
        QTest::newRow("file") << QStringList{"key.pad"} << QString() << QString() << true;
        // One folder among the URLs refuses the whole drag, although key.pad alone would be taken.
        QTest::newRow("file and folder") << QStringList{"key.pad", "."} << QString() << QString() << false;
        QTest::newRow("missing file") << QStringList{"gone"} << QString() << QString() << false;
        QTest::newRow("web link") << QStringList{} << QStringLiteral("https://example.org/a.qmk") << QString() << false;
        QTest::newRow("text") << QStringList{} << QString() << QStringLiteral("some text") << false;
    }
    void onlyDragsOfLocalFilesAreTaken()
    {
        QFETCH(QStringList, local);
        QFETCH(QString, web);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QList<QUrl> urls;
        for (const QString& name : local)
            urls << QUrl::fromLocalFile(name == QStringLiteral(".") ? m_dir->path() : path(name));
        if (!web.isEmpty())
            urls << QUrl(web);
        QMimeData data;
        // URLs are set only when the row has some, so the "text" row carries plain text alone.
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        // DraggedFiles gives an optional that has a value exactly when the drag is taken.
        QCOMPARE(DraggedFiles(&data).has_value(), taken);
    }
};

} // namespace

QM_REGISTER_TEST(FileDropTest);
#include "FileDropTest.moc"
