// The key generator wizard driven through its three pages: naming the key file, assembling it
// from a file and a pseudo-random run, mixing, normalizing and the statistics boxes; the
// buttons each page offers, the source list and what goes wrong on the way.

#include "ui/KeyWizard.h"
#include "app/Settings.h"
#include "engine/Random.h"
#include "keygen/AssembleKey.h"
#include "keygen/EliminateRepetitions.h"
#include "keygen/KeyStatistics.h"
#include "keygen/MixKey.h"
#include "keygen/StatisticsText.h"
#include "ops/KeyFingerprint.h"
#include "ops/KeyHistory.h"
#include "ops/KeySession.h"
#include "ui/CommandIds.h"
#include "ui/DragDropDialog.h"
#include "ui/KeyFilePage.h"
#include "ui/KeyRefinePage.h"
#include "ui/KeySourceList.h"
#include "ui/KeySourcesPage.h"
#include "ui/MixDialog.h"
#include "ui/ModalAnswerer.h"
#include "ui/NormalizeDialog.h"
#include "ui/ProgressWindow.h"
#include "ui/RandomNumbersDialog.h"
#include "ui/ScriptedKeyWizardUi.h"
#include "ui/TestRegistry.h"
#include "ui/UiTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <array>
#include <fstream>

using namespace qm;
using qmtest::ModalAnswerer;
using qmtest::OnModal;
using qmtest::ReadAll;
using qmtest::ScriptedKeyWizardUi;
using qmtest::WriteAll;

// Declaring std::string as a metatype lets it serve as a QTest data column, such as keyAfter
// below.
Q_DECLARE_METATYPE(std::string)

namespace {

// RandomRun gives the bytes an entry "rnd: seed count" is expected to write: count draws below 256
// with the built-in parameters, from a state that starts at seed.
std::string RandomRun(std::uint32_t seed, int count)
{
    RandomState state = seed;
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>(RandomBelow(state, 256, kBuiltInParameters)));
    return bytes;
}

// NoRepetitionWithin is true when no byte value occurs twice among any span consecutive bytes;
// inWindow counts each value in the current window, and a byte drops out once it is span positions
// behind. With span 2, "aba" passes and "aab" fails at its second byte; an empty string passes.
bool NoRepetitionWithin(const std::string& bytes, std::size_t span)
{
    std::array<int, 256> inWindow{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i >= span)
            --inWindow[static_cast<unsigned char>(bytes[i - span])];
        // The post-increment tests the count before this byte is added, so only a second
        // occurrence inside the window fails.
        if (inWindow[static_cast<unsigned char>(bytes[i])]++ > 0)
            return false;
    }
    return true;
}

// Click first checks that a person could press the button; a failed check returns from Click only,
// with the test already marked failed.
void Click(QAbstractButton* button)
{
    QVERIFY(button->isVisible());
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// A wizard on its own, shown, with scripted file dialogs and message boxes.
struct Wizard {
    // The members are built in declaration order: settings before the session that reads them, the
    // session before the wizard.
    Settings settings = DefaultSettings();
    ScriptedKeyWizardUi ui;
    KeySession session{settings, {}};
    KeyWizard wizard{session, ui, nullptr};

    // The wizard is shown so that the visibility checks in Click can succeed.
    Wizard() { wizard.show(); }

    // Straight to a page, with the key path the first page would have set.
    void openPage(KeyWizard::PageId id, const QString& keyPath)
    {
        wizard.setKeyPath(keyPath.toStdString());
        // Next is pressed until the page is reached, which relies on the page ids growing along
        // the wizard's order.
        while (wizard.currentId() < id)
            wizard.next();
    }
    KeySourceList* list() const { return wizard.sourcesPage()->sourceList(); }
    // entries returns the list texts in row order, for comparison with whole QStringLists.
    QStringList entries() const
    {
        QStringList texts;
        for (int row = 0; row < list()->count(); ++row)
            texts << list()->item(row)->text();
        return texts;
    }
};

// Notes the title, outer size and latest text of every progress window while it is open.
class ProgressRecorder {
public:
    // Seen is the copy handed out by seen(), without the window pointer.
    struct Seen {
        QString title;
        QSize size;
        QString text;
    };
    ProgressRecorder()
    {
        m_timer.setInterval(0);
        // On each pass of the event loop the visible progress windows are polled; a new entry
        // starts when the window or its title differs from the last entry, otherwise only the size
        // and text of the last entry are updated.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<ProgressWindow*>(widget);
                if (!progress || !progress->isVisible())
                    continue;
                // The QPointer turns null once its window is deleted, so a later window never
                // merges into the entry of an earlier one, even at the same address.
                if (m_seen.empty() || m_seen.back().window != progress ||
                    m_seen.back().title != progress->windowTitle())
                    m_seen.push_back({progress, progress->windowTitle(), {}, {}});
                m_seen.back().size = progress->frameGeometry().size();
                m_seen.back().text = progress->textLine()->text();
            }
        });
        m_timer.start();
    }
    // seen copies out the entries without their window pointers.
    std::vector<Seen> seen() const
    {
        std::vector<Seen> result;
        for (const auto& entry : m_seen)
            result.push_back({entry.title, entry.size, entry.text});
        return result;
    }

private:
    struct Entry {
        QPointer<ProgressWindow> window;
        QString title;
        QSize size;
        QString text;
    };
    QTimer m_timer;
    std::vector<Entry> m_seen;
};

// Drop sends a drag-enter and then a drop carrying the paths as local-file URLs straight to the
// target, and each event must be accepted.
void Drop(QWidget* target, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    QCoreApplication::processEvents(); // the drop is handled once it has finished
}

class KeyWizardTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // path gives a name inside the temporary folder, which init empties before each test.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // QTest calls init before every test function, so files made by one test never reach the next.
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void buildsMixesNormalizesAndMeasuresAKey()
    {
        Wizard w;
        KeyWizard& wizard = w.wizard;
        QAbstractButton* next = wizard.button(QWizard::NextButton);
        QAbstractButton* back = wizard.button(QWizard::BackButton);
        QAbstractButton* finish = wizard.button(QWizard::FinishButton);
        const QString keyPath = path("walk.pad");
        std::string source;
        // The source is 1500 bytes of the low byte of i * 7.
        for (int i = 0; i < 1500; ++i)
            source.push_back(static_cast<char>(i * 7));
        QVERIFY(WriteAll(path("source.bin"), source));

        // First page: a name, then Next.
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Vexo - Quill-Mark Ciphering System"));
        QCOMPARE(wizard.currentId(), int(KeyWizard::FilePageId));
        QCOMPARE(wizard.currentPage()->title(), QString::fromUtf8("Schlüsselgenerator: Dateiname festlegen"));
        // Until a name is chosen, the path line shows a placeholder and Next stays disabled.
        QCOMPARE(wizard.filePage()->pathLine()->text(), QStringLiteral("<kein Name definiert>"));
        QVERIFY(!next->isEnabled());
        QVERIFY(!back->isEnabled());
        w.ui.keyFileAnswer = keyPath;
        Click(wizard.filePage()->browseButton());
        // keyFileInitials records the starting path given to each key file dialog; it is empty
        // here because the history holds no key.
        QCOMPARE(w.ui.keyFileInitials, QStringList{QString()}); // no key in the history
        QCOMPARE(wizard.filePage()->pathLine()->text(), keyPath);
        QVERIFY(next->isEnabled());
        QVERIFY(!QFile::exists(keyPath)); // naming creates nothing
        Click(next);

        // Second page: a file and a pseudo-random run, then "&Neu erstellen".
        KeySourcesPage* sources = wizard.sourcesPage();
        QCOMPARE(wizard.currentId(), int(KeyWizard::SourcesPageId));
        QCOMPARE(sources->keyLine()->text(), keyPath);
        QVERIFY(back->isEnabled());
        QVERIFY(next->isEnabled());
        w.ui.sourceAnswer = {path("source.bin")};
        Click(sources->addFilesButton());
        // A file entry has the form "file: path (size)".
        QCOMPARE(w.entries(), QStringList{"file: " + path("source.bin") + " (1500)"});
        // The key line adds the total size of the entries; the leading blank pads " 1.5" to the
        // width of "11.2".
        QCOMPARE(sources->keyLine()->text(), keyPath + " ( 1.5 KB)");
        OnModal<RandomNumbersDialog>([](RandomNumbersDialog* dialog) {
            dialog->seedField()->setText(QStringLiteral("4711"));
            dialog->countField()->setText(QStringLiteral("10000"));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        Click(sources->addRandomButton());
        QCOMPARE(w.entries().last(), QStringLiteral("rnd: 4711 10000 (10000)"));
        QCOMPARE(w.settings.RndSeed, 4711u);
        QCOMPARE(w.settings.RndNum, 10000u);
        // 1500 file bytes plus 10000 random bytes make 11500, and 11500 / 1024 is shown as 11.2
        // KB.
        QCOMPARE(sources->keyLine()->text(), keyPath + " (11.2 KB)");
        // The recorder starts before Create, so it sees the progress windows of creating, mixing
        // and normalizing.
        ProgressRecorder progress;
        QVERIFY(sources->outcomeLine()->text().isEmpty());
        Click(sources->createButton());
        QVERIFY(w.ui.messages.empty());
        QCOMPARE(sources->outcomeLine()->text(), QString::fromUtf8("Schlüsseldatei erstellt: 11.2 KB"));
        QVERIFY(w.wizard.keyWritten());
        // The key holds the entries' bytes in list order: the file first, then the random run.
        QCOMPARE(ReadAll(keyPath), source + RandomRun(4711, 10000));
        // No permission bits other than the owner's and user's read and write are set on the
        // written key.
        QCOMPARE(QFile::permissions(keyPath) &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        QCOMPARE(w.settings.RndSeed, 4711u); // each run draws from its own state
        Click(next);

        // Third page: the size as written, then mixing, normalizing and the statistics.
        KeyRefinePage* refine = wizard.refinePage();
        QCOMPARE(refine->keyLine()->text(), keyPath + " (11.2 KB)");
        QVERIFY(back->isEnabled());
        QVERIFY(finish->isEnabled());
        // On the last page Next is hidden or disabled.
        QVERIFY(!next->isVisible() || !next->isEnabled());

        const QString expected = path("expected.pad");
        // A copy of the assembled key is mixed directly with the values the dialog is given below,
        // and the wizard's result must match it byte for byte.
        const std::string assembled = ReadAll(keyPath);
        QVERIFY(WriteAll(expected, assembled));
        RandomState state = 99;
        QVERIFY(MixKey(expected.toStdString(), 2, 4096, 100, state, qm::kBuiltInParameters, {}));
        OnModal<MixDialog>([](MixDialog* dialog) {
            dialog->seedField()->setText(QStringLiteral("99"));
            dialog->windowSizeField()->setText(QStringLiteral("4096"));
            dialog->exchangesField()->setText(QStringLiteral("100"));
            dialog->passesField()->setText(QStringLiteral("2"));
            QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        });
        Click(refine->mixButton());
        QCOMPARE(refine->outcomeLine()->text(), QString::fromUtf8("Schlüsseldatei gemischt."));
        QVERIFY(ReadAll(keyPath) != assembled);
        QCOMPARE(ReadAll(keyPath), ReadAll(expected));
        // state now holds the generator state left after mixing, and the settings must carry the
        // same seed.
        QCOMPARE(w.settings.RndSeed, state); // advanced by every draw

        // The reference is normalized with window size 255, starting from the state mixing left.
        QVERIFY(EliminateRepetitions(expected.toStdString(), 255, state, qm::kBuiltInParameters, {}));
        OnModal<NormalizeDialog>([](NormalizeDialog* dialog) {
            dialog->windowSizeField()->setText(QStringLiteral("1000")); // works as 255
            QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        });
        Click(refine->normalizeButton());
        QCOMPARE(refine->outcomeLine()->text(), QString::fromUtf8("Schlüsseldatei normalisiert."));
        QCOMPARE(ReadAll(keyPath), ReadAll(expected));
        // No byte value may occur twice within any 256 consecutive bytes of the normalized key.
        QVERIFY(NoRepetitionWithin(ReadAll(keyPath), 256));
        QCOMPARE(w.settings.RndSeed, state); // continued where mixing stopped
        // The typed 1000 is stored unchanged, although the normalizing ran with 255.
        QCOMPARE(w.settings.RepLimWindowSize, 1000u);
        // Normalizing keeps the key at 11500 bytes.
        QCOMPARE(refine->keyLine()->text(), keyPath + " (11.2 KB)");

        Click(refine->statisticsButton());
        KeyStatistics data;
        KeyStatistics histogram;
        // The statistics are collected again here, so the expected texts come from the same data
        // the wizard read.
        QVERIFY(CollectKeyStatistics(keyPath.toStdString(), data, &histogram));
        QCOMPARE(w.ui.messages.size(), std::size_t{2});
        QCOMPARE(w.ui.messages[0].caption, QString::fromUtf8("Statistik über Daten"));
        // The statistics, then the key's fingerprint.
        QVERIFY(w.ui.messages[0].text.startsWith(QString::fromStdString(FormatDataStatistics(data))));
        QVERIFY(w.ui.messages[0].text.endsWith(
            QStringLiteral("Fingerabdruck: ") +
            QString::fromStdString(FormatFingerprint(*DigestOfFile(w.wizard.keyPath())))));
        // For the 11500-byte key the first lines show N = 11500, XMin = 0.0 and XMax = 11499.0.
        QVERIFY(w.ui.messages[0].text.startsWith(QStringLiteral("N \t= 11500 \nXMin \t= 0.0 \nXMax \t= 11499.0 \n")));
        QCOMPARE(w.ui.messages[1].caption, QString::fromUtf8("Statistik über Histogramm"));
        QCOMPARE(w.ui.messages[1].text, QString::fromStdString(FormatHistogramStatistics(histogram)));
        // The histogram's sum equals the number of bytes in the key.
        QVERIFY(w.ui.messages[1].text.contains(QStringLiteral("Sum \t= 11500.0 \n")));
        QVERIFY(w.ui.messages[0].icon == MessageIcon::None && w.ui.messages[1].icon == MessageIcon::None);
        QCOMPARE(w.ui.beeps, 0);

        // Each long operation had its progress window, with its title, size and texts.
        const std::vector<ProgressRecorder::Seen> seen = progress.seen();
        // Exactly three progress windows were seen, one each for creating, mixing and normalizing;
        // the statistics open none.
        QCOMPARE(seen.size(), std::size_t{3});
        QCOMPARE(seen[0].title, QString::fromUtf8("Schlüsseldatei erstellen"));
        // The window for creating the key is 160 high, the others 150.
        QCOMPARE(seen[0].size, QSize(400, 160));
        QVERIFY(seen[0].text.startsWith(QStringLiteral("\nParameter: ")));
        QCOMPARE(seen[1].title, QString::fromUtf8("Schlüsseldatei mischen"));
        QCOMPARE(seen[1].size, QSize(400, 150));
        QVERIFY(seen[1].text.startsWith(QString::fromUtf8("\nSchlüsseldatei: ") + keyPath +
                                        QString::fromUtf8("\nFenstergröße: 4096 Bytes\nAnzahl Vertauschungen: 100\n")));
        QCOMPARE(seen[2].title, QString::fromUtf8("Schlüsseldatei normalisieren"));
        QCOMPARE(seen[2].size, QSize(400, 150));
        // The normalize progress text shows the window size of 255 bytes, not the stored 1000.
        QVERIFY(seen[2].text.startsWith(QString::fromUtf8("\nSchlüsseldatei: ") + keyPath +
                                        QString::fromUtf8("\n\nFenstergrösse: 255 Bytes\n\nBlock: ")));

        Click(finish);
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
    }

    // A key of the history (or one on record as used) is replaced only when the person says so:
    // every message made with it would decrypt to garbage. "Nein", the default, keeps no name.
    void usedKeyIsReplacedOnlyWhenThePersonSaysSo()
    {
        // One key file serves both passes, the first answering No and the second Yes.
        const QString keyPath = path("used.pad");
        QVERIFY(WriteAll(keyPath, std::string(1000, 'k')));
        for (const bool yes : {false, true}) {
            Wizard w;
            // UseKeyFile puts the key into the history, which makes choosing it for a new key lead
            // to the question.
            QVERIFY(UseKeyFile(w.settings, keyPath.toStdString()));
            w.ui.keyFileAnswer = keyPath;
            w.ui.yesNoAnswer = yes;
            Click(w.wizard.filePage()->browseButton());
            QCOMPARE(w.ui.questions.size(), std::size_t(1));
            QVERIFY(w.ui.questions[0].text.contains(QString::fromUtf8("ist ein benutzter Schlüssel")));
            // After No the path line returns to the placeholder.
            QCOMPARE(w.wizard.filePage()->pathLine()->text(), yes ? keyPath : QStringLiteral("<kein Name definiert>"));
        }
    }

    void goingBackKeepsTheNameAndTheSources()
    {
        Wizard w;
        const QString keyPath = path("back.pad");
        w.ui.keyFileAnswer = keyPath;
        Click(w.wizard.filePage()->browseButton());
        Click(w.wizard.button(QWizard::NextButton));
        w.list()->addItem(QStringLiteral("rnd: 1 2048 (2048)"));
        Click(w.wizard.sourcesPage()->createButton());
        Click(w.wizard.button(QWizard::NextButton));
        // 2048 bytes are shown as " 2.0 KB", padded to four characters.
        QCOMPARE(w.wizard.refinePage()->keyLine()->text(), keyPath + " ( 2.0 KB)");

        Click(w.wizard.button(QWizard::BackButton));
        QCOMPARE(w.wizard.sourcesPage()->keyLine()->text(), keyPath); // bare path on entering
        QCOMPARE(w.entries(), QStringList{QStringLiteral("rnd: 1 2048 (2048)")});
        Click(w.wizard.button(QWizard::BackButton));
        QCOMPARE(w.wizard.filePage()->pathLine()->text(), keyPath);
        QVERIFY(w.wizard.button(QWizard::NextButton)->isEnabled());
        QVERIFY(!w.wizard.button(QWizard::BackButton)->isEnabled());
    }

    void everyRunStartsWithoutANameAndEndsReady()
    {
        Settings settings = DefaultSettings();
        // One key is in the history before the wizard runs.
        settings.keyCount = 1;
        settings.keys[0].path = path("current.pad").toStdString();
        qmtest::ScriptedMainDialog window(settings, path("quillmark.INI").toStdString());
        // The key box lines are taken before the wizard runs, so the old current key can be found
        // at its new place afterwards.
        const QStringList keyLines = [&] {
            QStringList lines;
            for (int i = 0; i < window.keyBox()->count(); ++i)
                lines << window.keyBox()->itemText(i);
            return lines;
        }();
        ScriptedKeyWizardUi ui;
        ui.useNewKeyAnswer = true; // "Ja" to the question, against its default

        // The first run names made.pad and writes a key; the second gets an empty answer, as from
        // a cancelled file dialog.
        for (const QString& answer : {path("made.pad"), QString()}) {
            ui.keyFileAnswer = answer;
            // The status is set to "busy" before each run, so the check after it shows that
            // RunKeyWizard sets it back to "Bereit.".
            window.setStatus(std::string("busy"));
            bool checked = false;
            OnModal<KeyWizard>([&](KeyWizard* wizard) {
                checked = true;
                // The checks sit in their own lambda because a failing QCOMPARE or QVERIFY returns
                // from it; reject below still runs, so the modal wizard closes and RunKeyWizard
                // can return.
                const auto check = [&] {
                    QCOMPARE(wizard->parentWidget(), static_cast<QWidget*>(&window));
                    QCOMPARE(wizard->currentId(), int(KeyWizard::FilePageId));
                    QVERIFY(wizard->keyPath().empty());
                    QCOMPARE(wizard->filePage()->pathLine()->text(), QStringLiteral("<kein Name definiert>"));
                    QVERIFY(!wizard->button(QWizard::NextButton)->isEnabled());
                    QTest::mouseClick(wizard->filePage()->browseButton(), Qt::LeftButton);
                    // A cancelled file dialog leaves the page as it was.
                    QCOMPARE(wizard->button(QWizard::NextButton)->isEnabled(), !answer.isEmpty());
                    QCOMPARE(wizard->filePage()->pathLine()->text(),
                             answer.isEmpty() ? QStringLiteral("<kein Name definiert>") : answer);
                    if (!answer.isEmpty()) {
                        wizard->next();
                        wizard->sourcesPage()->sourceList()->addItem(QStringLiteral("rnd: 5 100 (100)"));
                        wizard->sourcesPage()->writeKey(false);
                    }
                };
                check();
                wizard->reject();
            });
            RunKeyWizard(window, ui);
            QVERIFY(checked);
            QCOMPARE(window.status(), std::string("Bereit."));
        }
        // Only the first run wrote a key, with the 100 bytes of its entry.
        QCOMPARE(ReadAll(path("made.pad")).size(), std::size_t{100});
        // The file dialog starts in the current key's folder each time, never on its name (a key
        // made under that name would replace it); the key made first is current next.
        QCOMPARE(ui.keyFileInitials, QStringList({path("current.pad"), path("made.pad")})
                                         .replaceInStrings(QRegularExpression("[^/]*$"), QString()));
        // Asked once, for the key made, with "Nein" the default: another key was current.
        QCOMPARE(ui.useNewKeyQuestions.size(), std::size_t{1});
        QCOMPARE(ui.useNewKeyQuestions[0].first,
                 "Neuer Schlüssel: " + path("made.pad") + "\nAktueller Schlüssel: " + path("current.pad"));
        QVERIFY(!ui.useNewKeyQuestions[0].second);
        // The new key is the current one now, in the history, the key box and the settings file.
        QCOMPARE(settings.keyCount, 2);
        QCOMPARE(settings.keys[0].path, path("made.pad").toStdString());
        QVERIFY(window.keyBox()->itemText(0).startsWith(path("made.pad") + " ("));
        QCOMPARE(window.keyBox()->itemText(1), keyLines.value(0));
        Settings saved;
        // The settings file written by the main window is read back from disk to show the new key
        // was saved.
        LoadSettings(saved, path("quillmark.INI").toStdString());
        QCOMPARE(saved.keys[0].path, path("made.pad").toStdString());
    }

    // A key made for someone else does not silently become the key of the next message: the
    // default keeps the current key while there is one, takes the new key while there is none,
    // and the note says which key is current.
    void newKeyBecomesCurrentOnlyWhenTheQuestionSaysSo()
    {
        // This 4096-byte key becomes current in the case where another key is current.
        QVERIFY(qmtest::WriteAll(path("current.pad"), std::string(4096, '\x21')));
        struct Case {
            bool otherCurrent;
            QString current; // afterwards
        };
        // One case starts with another current key, the other with none; the key file and settings
        // file are removed before each.
        for (const Case& c : {Case{true, path("current.pad")}, Case{false, path("new.pad")}}) {
            QFile::remove(path("new.pad"));
            QFile::remove(path("quillmark.INI"));
            Settings settings = DefaultSettings();
            if (c.otherCurrent)
                QVERIFY(UseKeyFile(settings, path("current.pad").toStdString()));
            qmtest::ScriptedMainDialog window(settings, path("quillmark.INI").toStdString());
            ScriptedKeyWizardUi ui; // answers with the default
            ui.keyFileAnswer = path("new.pad");
            OnModal<KeyWizard>([&](KeyWizard* wizard) {
                QTest::mouseClick(wizard->filePage()->browseButton(), Qt::LeftButton);
                wizard->next();
                wizard->sourcesPage()->sourceList()->addItem(QStringLiteral("rnd: 5 100 (100)"));
                wizard->sourcesPage()->writeKey(false);
                wizard->reject();
            });
            RunKeyWizard(window, ui);
            QCOMPARE(ui.useNewKeyQuestions.size(), std::size_t{1});
            // The second value of a question is its default answer, Yes only when no other key was
            // current.
            QCOMPARE(ui.useNewKeyQuestions[0].second, !c.otherCurrent);
            QCOMPARE(QString::fromStdString(settings.keys[0].path), c.current);
            QCOMPARE(window.status(), std::string("Bereit."));
            // The note line's accessible name tells which key is current afterwards.
            QCOMPARE(window.noteLine()->accessibleName(), "Aktueller Schlüssel: " + c.current);
        }
    }

    void mainWindowOpensTheWizardForItsCommand()
    {
        Settings settings = DefaultSettings();
        qmtest::ScriptedMainDialog window(settings, path("quillmark.INI").toStdString());
        QString title;
        OnModal<KeyWizard>([&](KeyWizard* wizard) {
            title = wizard->currentPage()->title();
            wizard->reject();
        });
        // runCommand opens the wizard at its first page and returns with the status back at
        // "Bereit." and no beep.
        window.runCommand(CmdKeyWizard);
        QCOMPARE(title, QString::fromUtf8("Schlüsselgenerator: Dateiname festlegen"));
        QCOMPARE(window.status(), std::string("Bereit."));
        QCOMPARE(window.beeps, 0);
    }

    void refusesAKeyNameWithAQuoteOrLineBreak_data()
    {
        // Each row holds a name with one character the key name may not contain: a quote, a line
        // feed or a carriage return.
        QTest::addColumn<QString>("name");
        QTest::newRow("quote") << "/tmp/ein \"Schl\u00fcssel\".pad";
        QTest::newRow("line feed") << "/tmp/zwei\nZeilen.pad";
        QTest::newRow("carriage return") << "/tmp/zwei\rZeilen.pad";
    }
    void refusesAKeyNameWithAQuoteOrLineBreak()
    {
        QFETCH(QString, name);
        Wizard w;
        w.ui.keyFileAnswer = name;
        Click(w.wizard.filePage()->browseButton());
        // A refused name beeps once, shows one message, sets no key path and leaves Next disabled.
        QCOMPARE(w.ui.beeps, 1);
        QCOMPARE(w.ui.messages.size(), std::size_t{1});
        QVERIFY(w.ui.messages[0].text.contains(QString::fromUtf8("Anführungszeichen")));
        QVERIFY(w.wizard.keyPath().empty());
        QVERIFY(!w.wizard.button(QWizard::NextButton)->isEnabled());
    }

    void finishingOrCancellingWithoutAKeySaysSoOrAsks()
    {
        {
            Wizard w;
            w.openPage(KeyWizard::RefinePageId, path("never.pad"));
            // Finishing on the last page without a written key shows a message and still closes
            // the wizard.
            w.wizard.accept();
            QCOMPARE(w.ui.messages.size(), std::size_t{1});
            QVERIFY(w.ui.messages[0].text.startsWith(QString::fromUtf8("Es wurde keine Schlüsseldatei erstellt.")));
            QVERIFY(!w.wizard.isVisible());
        }
        Wizard w;
        w.openPage(KeyWizard::SourcesPageId, path("unused.pad"));
        w.wizard.reject(); // an empty list is dropped without a question
        QVERIFY(w.ui.questions.empty());
        // The wizard is shown again for the second half of the test.
        w.wizard.show();
        w.list()->addItem(QStringLiteral("rnd: 5 100 (100)"));
        w.ui.yesNoAnswer = false;
        // Escape with entries in the list asks first, and No keeps the wizard open.
        QTest::keyClick(&w.wizard, Qt::Key_Escape);
        QCOMPARE(w.ui.questions.size(), std::size_t{1});
        QVERIFY(w.wizard.isVisible());
        w.ui.yesNoAnswer = true;
        // After Yes the wizard closes.
        w.wizard.reject();
        QVERIFY(!w.wizard.isVisible());
    }

    void warnsWhenTheSameSourceIsAddedTwice()
    {
        QVERIFY(WriteAll(path("twice.bin"), std::string(10, 'x')));
        Wizard w;
        w.openPage(KeyWizard::SourcesPageId, path("twice.pad"));
        w.ui.sourceAnswer = {path("twice.bin")};
        Click(w.wizard.sourcesPage()->addFilesButton());
        // The first time a file is added there is no question.
        QVERIFY(w.ui.questions.empty());
        w.ui.yesNoAnswer = false;
        Click(w.wizard.sourcesPage()->addFilesButton());
        QCOMPARE(w.ui.questions.size(), std::size_t{1});
        QVERIFY(w.ui.questions[0].text.contains(path("twice.bin")));
        // No to the repeated file keeps a single entry.
        QCOMPARE(w.list()->count(), 1);

        // The random-numbers dialog proposes a fresh seed; the same seed typed again is asked about.
        std::uint32_t proposed[2] = {};
        for (std::uint32_t& seed : proposed) {
            OnModal<RandomNumbersDialog>([&seed](RandomNumbersDialog* dialog) {
                seed = dialog->seedField()->text().toUInt();
                dialog->seedField()->setText(QStringLiteral("77"));
                QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            });
            QTest::qWait(2); // the proposal follows the clock
            Click(w.wizard.sourcesPage()->addRandomButton());
        }
        // The first proposal is not 77 and the two proposals differ, so the dialog does not simply
        // offer the seed typed last; the repeated 77 leads to the second question, and the No
        // given to it keeps the list at the file and one random entry.
        QVERIFY(proposed[0] != 77u && proposed[0] != proposed[1]);
        QCOMPARE(w.ui.questions.size(), std::size_t{2});
        QCOMPARE(w.list()->count(), 2);
        w.ui.yesNoAnswer = true;
    }

    void refusesAKeyNameTheHistoryCouldNotHold()
    {
        Wizard w;
        // The name is 1 + 300 + 4 = 305 bytes, more than the 254 the history can hold.
        w.ui.keyFileAnswer = "/" + QString(300, QLatin1Char('k')) + ".pad";
        Click(w.wizard.filePage()->browseButton());
        QCOMPARE(w.ui.beeps, 1);
        QCOMPARE(w.ui.messages.size(), std::size_t{1});
        QCOMPARE(w.ui.messages[0].text,
                 QString::fromUtf8("Der Pfad der Schlüsseldatei ist zu lang!\nEr darf höchstens 254 Bytes lang sein."));
        QVERIFY(w.wizard.keyPath().empty());
        QVERIFY(!w.wizard.button(QWizard::NextButton)->isEnabled());
    }

    void writingReportsWhatWentWrong_data()
    {
        QTest::addColumn<bool>("keyExists");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("extend");
        QTest::addColumn<QString>("message");
        QTest::addColumn<std::string>("keyAfter"); // content when the key file exists afterwards
        QTest::addColumn<bool>("existsAfter");
        const QString missing = QString::fromUtf8("Quelldaten für Schlüsseldatei fehlen!");
        const QString failed = QString::fromUtf8("Schlüsseldatei konnte nicht erstellt werden!");
        // An empty list is refused before the key is opened, so even Create leaves the old "old"
        // key in place.
        QTest::newRow("empty list does not even truncate")
            << true << QStringList() << false << missing << std::string("old") << true;
        QTest::newRow("empty list, extend") << true << QStringList() << true << missing << std::string("old") << true;
        // Extend needs an existing key: for a missing one it reports failure and creates no file.
        QTest::newRow("extending a missing key creates nothing")
            << false << QStringList{"rnd: 1 10 (10)"} << true << failed << std::string() << false;
        // The missing file stops the run; the first entry's 10 bytes are already written and the
        // third entry never runs.
        QTest::newRow("a missing source stops, earlier entries stay")
            << true << QStringList{"rnd: 1 10 (10)", "file: /nonexistent/source (5)", "rnd: 2 10 (10)"} << false
            << failed << RandomRun(1, 10) << true;
    }
    void writingReportsWhatWentWrong()
    {
        QFETCH(bool, keyExists);
        QFETCH(QStringList, entries);
        QFETCH(bool, extend);
        QFETCH(QString, message);
        QFETCH(std::string, keyAfter);
        QFETCH(bool, existsAfter);
        const QString keyPath = path("failing.pad");
        if (keyExists)
            QVERIFY(WriteAll(keyPath, "old"));
        Wizard w;
        w.openPage(KeyWizard::SourcesPageId, keyPath);
        w.list()->addItems(entries);
        Click(extend ? w.wizard.sourcesPage()->extendButton() : w.wizard.sourcesPage()->createButton());
        QCOMPARE(w.ui.beeps, 1);
        QCOMPARE(w.ui.messages.size(), std::size_t{1});
        QCOMPARE(w.ui.messages[0].text, message);
        QCOMPARE(w.ui.messages[0].caption, QStringLiteral("Fehler!"));
        QVERIFY(w.ui.messages[0].icon == MessageIcon::Error);
        QCOMPARE(QFile::exists(keyPath), existsAfter);
        if (existsAfter)
            QCOMPARE(ReadAll(keyPath), keyAfter);
        QCOMPARE(w.entries(), entries); // the list stays as it was
        // After the error the wizard takes input again.
        QVERIFY(w.wizard.isEnabled());
    }

    void assemblyShowsItsProgressAndStopsWhenCancelled()
    {
        const QString keyPath = path("stopped.pad");
        Wizard w;
        w.openPage(KeyWizard::SourcesPageId, keyPath);
        // A large entry keeps the assembly running long enough for its progress window to be seen
        // and cancelled.
        w.list()->addItem(QStringLiteral("rnd: 1 1048576 (1048576)"));

        QString title;
        QSize size;
        QString text;
        bool wizardEnabled = true;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<ProgressWindow*>(widget);
                // Cancelled windows are skipped so the cancel click is made only once, while the
                // latest title, size, text and wizard state are noted on every pass.
                if (!progress || !progress->isVisible() || progress->cancelled())
                    continue;
                title = progress->windowTitle();
                size = progress->frameGeometry().size();
                wizardEnabled = w.wizard.isEnabled();
                text = progress->textLine()->text();
                // Cancelling waits until the text has reached its parameter section.
                if (text.startsWith(QStringLiteral("\nParameter")))
                    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
            }
        });
        watch.start();
        Click(w.wizard.sourcesPage()->createButton());
        watch.stop();

        QCOMPARE(title, QString::fromUtf8("Schlüsseldatei erstellen"));
        QCOMPARE(size, QSize(400, 160));
        QVERIFY(!wizardEnabled); // Back, Next and Cancel take no input meanwhile
        // A stop is no failure: the blocks written before it stay, nothing is reported.
        QVERIFY(w.ui.messages.empty());
        const std::string written = ReadAll(keyPath);
        // The stop left fewer bytes than requested.
        QVERIFY(written.size() < 1048576);
        // What was written matches the start of the same run, so the stop cuts the key short
        // without spoiling its bytes.
        QCOMPARE(written, RandomRun(1, static_cast<int>(written.size())));
        // The last progress text is rebuilt from the size on disk, so it must report exactly the
        // bytes written.
        AssemblyProgress last;
        last.sourceNumber = 1;
        last.sourceCount = 1;
        last.entry = "rnd: 1 1048576";
        last.done = static_cast<std::int64_t>(written.size());
        last.total = 1048576;
        QCOMPARE(text, QString::fromStdString(FormatAssemblyProgress(last)));
        QVERIFY(text.startsWith(QStringLiteral("\nParameter: 1 von 1\n\nOperation: \nrnd: 1 1048576\nBlock: ")));
        QVERIFY(w.wizard.isEnabled());
        QCOMPARE(w.wizard.sourcesPage()->outcomeLine()->text(), QStringLiteral("Operation abgebrochen."));
    }

    // A stopped mixing is no failure, but the key is only partly mixed: the page does not claim it.
    void stoppedMixingSaysSo()
    {
        const QString keyPath = path("mixed.pad");
        // 4 << 20 gives a key of 4194304 bytes, large enough for mixing to show a progress window.
        QVERIFY(WriteAll(keyPath, RandomRun(3, 4 << 20)));
        Wizard w;
        w.openPage(KeyWizard::RefinePageId, keyPath);
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<ProgressWindow*>(widget);
                if (progress && progress->isVisible() && !progress->cancelled())
                    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
            }
        });
        // The timer starts only once the mix dialog is being answered, just before Apply, so its
        // click lands on the mixing's progress window.
        OnModal<MixDialog>([&watch](MixDialog* dialog) {
            watch.start();
            QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        });
        Click(w.wizard.refinePage()->mixButton());
        watch.stop();
        // There is no message, and the outcome reads as aborted rather than as mixed.
        QVERIFY(w.ui.messages.empty());
        QCOMPARE(w.wizard.refinePage()->outcomeLine()->text(), QStringLiteral("Operation abgebrochen."));
    }

    // A cancelled "Dateien hinzufügen..." still brings the key line up to the list.
    void cancelledAddingRecomputesTheKeyLine()
    {
        Wizard w;
        w.openPage(KeyWizard::SourcesPageId, path("k.pad"));
        w.list()->addItem(QStringLiteral("rnd: 1 100 (100)")); // behind the page's back
        Click(w.wizard.sourcesPage()->addFilesButton());
        // The cancelled dialog still counts the entry added directly to the list; a small total is
        // shown in bytes.
        QCOMPARE(w.wizard.sourcesPage()->keyLine()->text(), path("k.pad") + " (100)");
    }

    void deleteRemovesTheSelectedEntries()
    {
        Wizard w;
        w.openPage(KeyWizard::SourcesPageId, path("k.pad"));
        w.list()->addItems({"rnd: 0 1 (1)", "rnd: 1 2 (2)", "rnd: 2 4 (4)", "rnd: 3 8 (8)", "rnd: 4 16 (16)"});
        // Rows 1, 2 and 4 hold 2, 4 and 16 bytes; deleting them leaves 1 + 8 = 9.
        for (const int row : {1, 2, 4})
            w.list()->item(row)->setSelected(true);
        w.list()->setFocus();
        QTest::keyClick(w.list(), Qt::Key_Delete);
        QCOMPARE(w.entries(), QStringList({"rnd: 0 1 (1)", "rnd: 3 8 (8)"}));
        QCOMPARE(w.wizard.sourcesPage()->keyLine()->text(), path("k.pad") + " (9)");
        QCOMPARE(w.wizard.currentId(), int(KeyWizard::SourcesPageId)); // the key went no further

        // At most 1024 entries go at once, the lowest selected ones; a second press takes the rest.
        w.list()->clear();
        // Of 1030 selected entries the first Delete removes the 1024 lowest, leaving six that
        // start at "rnd: 1024".
        for (int i = 0; i < 1030; ++i)
            w.list()->addItem(QStringLiteral("rnd: %1 1 (1)").arg(i));
        w.list()->selectAll();
        QTest::keyClick(w.list(), Qt::Key_Delete);
        QCOMPARE(w.list()->count(), 6);
        QCOMPARE(w.list()->item(0)->text(), QStringLiteral("rnd: 1024 1 (1)"));
        QTest::keyClick(w.list(), Qt::Key_Delete);
        QCOMPARE(w.list()->count(), 0);
        // An empty list shows a total of 0.
        QCOMPARE(w.wizard.sourcesPage()->keyLine()->text(), path("k.pad") + " (0)");
    }

    // A source file whose name is not UTF-8, found in a dropped folder: the list keeps its bytes,
    // so the key is built from that very file.
    void sourceWhoseNameIsNotUtf8BuildsTheKey()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("odd")));
        {
            // The file name is put together from raw bytes, so it is not valid UTF-8.
            std::ofstream out(QFile::encodeName(path("odd")).toStdString() + "/s\xfc.bin", std::ios::binary);
            out << "abcd";
        }
        Wizard w;
        w.openPage(KeyWizard::SourcesPageId, path("k.pad"));
        // The drag-and-drop dialog is answered with OK, keeping its starting mask and subfolder
        // setting.
        ModalAnswerer<DragDropDialog> answerer(
            [](DragDropDialog* dialog) { QTest::mouseClick(dialog->okButton(), Qt::LeftButton); });
        Drop(w.list()->viewport(), {path("odd")});
        // The folder holds one file, which becomes the only entry.
        QCOMPARE(w.list()->count(), 1);
        Click(w.wizard.sourcesPage()->createButton());
        QVERIFY(w.ui.messages.empty());
        // The key holds that file's four bytes, so the entry led to the right file.
        QCOMPARE(ReadAll(path("k.pad")), std::string("abcd"));
    }

    void droppedFoldersAskOnceAtTheFirstFolder_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("expected"); // relative to the test folder, "file" is the plain file
        // With OK, mask "*.txt" and no subfolders apply to all three folders, so a/sub/z.txt and
        // every y.bin stay out, while the plain file is added regardless of the mask.
        QTest::newRow("settings of the dialog apply to every folder")
            << true << QStringList{"file.bin (4)", "a/x.txt (3)", "b/x.txt (3)", "c/x.txt (3)"};
        // Cancelled: the first folder adds nothing; the others are searched with the old settings.
        QTest::newRow("cancelled for the first folder")
            << false << QStringList{"file.bin (4)", "b/x.txt (3)", "b/y.bin (2)", "c/x.txt (3)", "c/y.bin (2)"};
    }
    void droppedFoldersAskOnceAtTheFirstFolder()
    {
        QFETCH(bool, confirm);
        QFETCH(QStringList, expected);
        QVERIFY(WriteAll(path("file.bin"), "1234"));
        for (const char* folder : {"a", "b", "c"}) {
            QVERIFY(QDir(m_dir.path()).mkpath(QString::fromLatin1(folder)));
            QVERIFY(WriteAll(path(QString::fromLatin1(folder) + "/x.txt"), "xxx"));
            QVERIFY(WriteAll(path(QString::fromLatin1(folder) + "/y.bin"), "yy"));
        }
        // The file in a subfolder shows whether subfolders were searched.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("a/sub")));
        QVERIFY(WriteAll(path("a/sub/z.txt"), "z"));

        Wizard w;
        w.openPage(KeyWizard::SourcesPageId, path("k.pad"));
        QString shownMask;
        bool shownSubDirs = false;
        ModalAnswerer<DragDropDialog> answerer([&](DragDropDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Drag & Drop von Dateien"));
            shownMask = dialog->maskField()->text();
            shownSubDirs = dialog->subDirsBox()->isChecked();
            dialog->maskField()->setText(QStringLiteral("*.txt"));
            dialog->subDirsBox()->setChecked(false);
            QTest::mouseClick(confirm ? dialog->okButton() : dialog->cancelButton(), Qt::LeftButton);
        });
        Drop(w.list()->viewport(), {path("file.bin"), path("a"), path("b"), path("c")});

        // One dialog for three dropped folders.
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(shownMask, QStringLiteral("*.*"));
        QVERIFY(shownSubDirs);
        QStringList want;
        std::int64_t total = 0;
        for (const QString& entry : expected) {
            want << "file: " + path(entry);
            // The size is the text after the last '(' without its ')'; "a/x.txt (3)" gives 3, and
            // the sum is the key line's total.
            total += entry.section(QLatin1Char('('), -1).chopped(1).toInt();
        }
        QCOMPARE(w.entries(), want);
        // The settings keep the dialog's values only when it was confirmed.
        QCOMPARE(w.settings.DragDropFileMask, std::string(confirm ? "*.txt" : "*.*"));
        QCOMPARE(w.settings.IncludeSubDirs, confirm ? 0 : 1);
        QCOMPARE(w.wizard.sourcesPage()->keyLine()->text(), path("k.pad") + " (" + QString::number(total) + ")");
    }

    // A folder opens for reading here but holds no key: its statistics beep as a missing key's do.
    // A pad for two from the last page: a checked copy with its mark in the chosen folder, and the
    // fingerprint told; a second copy into the same folder replaces nothing.
    void handsACopyToASecondPerson()
    {
        // A 4096-byte key to hand over.
        QVERIFY(WriteAll(path("k.pad"), RandomRun(5, 4096)));
        QVERIFY(QDir().mkpath(path("drive")));
        Wizard w;
        w.openPage(KeyWizard::RefinePageId, path("k.pad"));
        w.ui.folderAnswer = path("drive");
        Click(w.wizard.refinePage()->shareButton());
        QCOMPARE(ReadAll(path("drive/k.pad")), ReadAll(path("k.pad")));
        // A mark file named after the key lies next to the copy.
        QVERIFY(QFile::exists(path("drive/k.pad.share")));
        QCOMPARE(w.ui.messages.size(), std::size_t{1});
        QVERIFY2(w.ui.messages[0].text.contains(QStringLiteral("ersten Hälfte")), qPrintable(w.ui.messages[0].text));
        QVERIFY(
            w.ui.messages[0].text.contains(QRegularExpression(QStringLiteral("Fingerabdruck: \\w{4}-\\w{4}-\\w{4}"))));

        // A different file of the same name now lies in the folder; a second copy beeps and leaves
        // it unchanged.
        QVERIFY(WriteAll(path("drive/k.pad"), "other"));
        Click(w.wizard.refinePage()->shareButton());
        QCOMPARE(w.ui.beeps, 1);
        QCOMPARE(ReadAll(path("drive/k.pad")), std::string("other"));
    }

    void statisticsOfAFolderBeep()
    {
        // A folder carries the name of the key.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.pad")));
        Wizard w;
        w.openPage(KeyWizard::RefinePageId, path("folder.pad"));
        Click(w.wizard.refinePage()->statisticsButton());
        QCOMPARE(w.ui.beeps, 1);
        QVERIFY(w.ui.messages.empty());
    }

    void refiningAMissingKeyReports_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("mix") << QStringLiteral("mix");
        QTest::newRow("normalize") << QStringLiteral("normalize");
        QTest::newRow("statistics") << QStringLiteral("statistics");
    }
    void refiningAMissingKeyReports()
    {
        QFETCH(QString, command);
        const QString keyPath = path("never-written.pad");
        Wizard w;
        w.openPage(KeyWizard::RefinePageId, keyPath);
        KeyRefinePage* page = w.wizard.refinePage();
        // A missing key is shown with size 0.
        QCOMPARE(page->keyLine()->text(), keyPath + " (0)");
        const std::uint32_t seed = w.settings.RndSeed;

        if (command == "mix") {
            OnModal<MixDialog>([](MixDialog* dialog) {
                dialog->passesField()->setText(QStringLiteral("7"));
                QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
            });
            Click(page->mixButton());
            QCOMPARE(w.settings.MixNumPass, 7u); // kept although the mixing failed
        } else if (command == "normalize") {
            OnModal<NormalizeDialog>([](NormalizeDialog* dialog) {
                dialog->windowSizeField()->setText(QStringLiteral("9"));
                QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
            });
            Click(page->normalizeButton());
            // The window size typed for normalizing is also kept, although the normalizing failed.
            QCOMPARE(w.settings.RepLimWindowSize, 9u);
        } else {
            Click(page->statisticsButton());
        }
        // Each command beeps once; the statistics show no message, while mixing and normalizing
        // show an error text without an icon.
        QCOMPARE(w.ui.beeps, 1);
        if (command == "statistics") {
            QVERIFY(w.ui.messages.empty());
        } else {
            QCOMPARE(w.ui.messages.size(), std::size_t{1});
            QCOMPARE(w.ui.messages[0].text, QString::fromUtf8("Schlüsseldatei konnte nicht bearbeitet werden!"));
            QCOMPARE(w.ui.messages[0].caption, QStringLiteral("Fehler!"));
            QVERIFY(w.ui.messages[0].icon == MessageIcon::None);
        }
        // The failed command leaves the seed in the settings where it was.
        QCOMPARE(w.settings.RndSeed, seed);
        // No command created the missing key.
        QVERIFY(!QFile::exists(keyPath));
    }

    // A key the history knows as partly used is neither mixed nor normalized, and no parameter
    // dialog is shown for it; a key is never its own source.
    void refusesAPartlyUsedKeyAndTheKeyAsItsOwnSource()
    {
        const QString keyPath = path("used.pad");
        QVERIFY(WriteAll(keyPath, RandomRun(3, 5000)));
        Wizard w;
        QVERIFY(UseKeyFile(w.settings, keyPath.toStdString()));
        // The history marks the key as used up to position 8192.
        w.settings.keys[0].consumed = 8192;
        w.openPage(KeyWizard::RefinePageId, keyPath);
        Click(w.wizard.refinePage()->mixButton());
        Click(w.wizard.refinePage()->normalizeButton());
        const QString refusal = QString::fromUtf8(
            "Der Schlüssel ist teilweise verbraucht (Position 8192)!\nMischen "
            "oder Normalisieren würde verbrauchte Bytes in den unverbrauchten "
            "Teil verschieben.");
        // Each of the two buttons gives the refusal, with an error icon and a beep.
        QCOMPARE(w.ui.messages.size(), std::size_t{2});
        for (const auto& message : w.ui.messages) {
            QCOMPARE(message.text, refusal);
            QVERIFY(message.icon == MessageIcon::Error);
        }
        QCOMPARE(w.ui.beeps, 2);
        // The key's bytes are unchanged.
        QCOMPARE(ReadAll(keyPath), RandomRun(3, 5000));

        Wizard create;
        create.openPage(KeyWizard::SourcesPageId, keyPath);
        // The key itself is listed as a source for creating it.
        create.list()->addItem("file: " + keyPath + " (5000)");
        Click(create.wizard.sourcesPage()->createButton());
        QCOMPARE(create.ui.messages.size(), std::size_t{1});
        QVERIFY(create.ui.messages[0].text.startsWith(QString::fromUtf8("Die Quelle \"") + keyPath));
        // The refused Create left the key as it was.
        QCOMPARE(ReadAll(keyPath), RandomRun(3, 5000));
    }

    void cancellingADialogLeavesKeyAndSettings()
    {
        const QString keyPath = path("kept.pad");
        QVERIFY(WriteAll(keyPath, RandomRun(3, 5000)));
        Wizard w;
        w.openPage(KeyWizard::RefinePageId, keyPath);
        // A copy of the settings from before lets the test compare them after both dialogs are
        // cancelled.
        const Settings before = w.settings;
        OnModal<MixDialog>([](MixDialog* dialog) {
            dialog->passesField()->setText(QStringLiteral("9"));
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        Click(w.wizard.refinePage()->mixButton());
        // Rejecting the dialog directly must act as its cancel button does.
        OnModal<NormalizeDialog>([](NormalizeDialog* dialog) { dialog->reject(); });
        Click(w.wizard.refinePage()->normalizeButton());
        QCOMPARE(ReadAll(keyPath), RandomRun(3, 5000));
        QCOMPARE(w.settings.MixNumPass, before.MixNumPass);
        QCOMPARE(w.settings.RndSeed, before.RndSeed);
        QVERIFY(w.ui.messages.empty());
    }
};

} // namespace

QM_REGISTER_TEST(KeyWizardTest);
#include "KeyWizardTest.moc"
