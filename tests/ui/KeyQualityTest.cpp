// The key generator's system random source, its question before a key without it, and the key
// check on the third page.

#include "app/Settings.h"
#include "ops/KeySession.h"
#include "support/SampleBytes.h"
#include "ui/KeyRefinePage.h"
#include "ui/KeySourceList.h"
#include "ui/KeySourcesPage.h"
#include "ui/KeyWizard.h"
#include "ui/ProgressWindow.h"
#include "ui/ScriptedKeyWizardUi.h"
#include "ui/Strings.h"
#include "ui/SystemRandomDialog.h"
#include "ui/TestRegistry.h"
#include "ui/UiTestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace qm;
using qmtest::OnModal;
using qmtest::ScriptedKeyWizardUi;

// ReadAll returns an empty array when the file cannot be opened, so a missing key reads as size 0
// in the checks below.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The members are built in declaration order: settings before the session that uses them, the
// session before the wizard.
struct Wizard {
    Settings settings = DefaultSettings();
    ScriptedKeyWizardUi ui;
    KeySession session{settings, {}};
    KeyWizard wizard{session, ui, nullptr};

    // The constructor shows the wizard, sets the key path the first page would have set, and
    // presses Next until the wanted page is reached; this relies on the page ids growing along the
    // wizard's order.
    Wizard(const QString& keyPath, KeyWizard::PageId page)
    {
        wizard.show();
        wizard.setKeyPath(keyPath.toStdString());
        while (wizard.currentId() < page)
            wizard.next();
    }
    KeySourcesPage* sources() const { return wizard.sourcesPage(); }
    // OnModal is called before the click that opens the modal dialog, whose handler then enters
    // the count and presses OK.
    void addSystemRandom(const QString& count)
    {
        OnModal<SystemRandomDialog>([count](SystemRandomDialog* dialog) {
            dialog->countField()->setText(count);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(sources()->addSystemRandomButton(), Qt::LeftButton);
    }
};

class KeyQualityTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // path gives a name inside the temporary folder that is kept for the whole test class.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void systemRandomEntryOffersRndNumAndWritesItsCount()
    {
        Wizard w(path("sys.pad"), KeyWizard::SourcesPageId);
        // RndNum is changed after the wizard was built, and the dialog still offers 4096, so it
        // reads the settings when it opens.
        w.settings.RndNum = 4096;
        QString offered;
        OnModal<SystemRandomDialog>([&offered](SystemRandomDialog* dialog) {
            offered = dialog->countField()->text();
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Systemzufall"));
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        QTest::mouseClick(w.sources()->addSystemRandomButton(), Qt::LeftButton);
        QCOMPARE(offered, QStringLiteral("4096"));
        // A cancelled dialog adds no entry.
        QCOMPARE(w.sources()->sourceList()->count(), 0);

        w.addSystemRandom(QStringLiteral("20000"));
        // The entry has the form "sys: count (size)", and the accepted count becomes the new
        // RndNum.
        QCOMPARE(w.sources()->sourceList()->item(0)->text(), QStringLiteral("sys: 20000 (20000)"));
        QCOMPARE(w.settings.RndNum, 20000u);
        QTest::mouseClick(w.sources()->createButton(), Qt::LeftButton);
        QVERIFY(w.ui.questions.empty()); // a key with system random asks nothing
        QVERIFY(w.ui.messages.empty());
        QCOMPARE(ReadAll(path("sys.pad")).size(), 20000);
    }

    void keyWithoutSystemRandomIsWrittenOnlyAfterYes()
    {
        Wizard w(path("rnd.pad"), KeyWizard::SourcesPageId);
        w.sources()->sourceList()->addItem(QStringLiteral("rnd: 5 100 (100)"));
        // The question is checked once for Create and once for Extend; for Extend an empty key
        // file is made first, so there is a key to extend.
        for (bool extend : {false, true}) {
            w.ui.questions.clear();
            w.ui.yesNoAnswer = false;
            QFile::remove(path("rnd.pad"));
            if (extend)
                QFile(path("rnd.pad")).open(QIODevice::WriteOnly);
            QTest::mouseClick(extend ? w.sources()->extendButton() : w.sources()->createButton(), Qt::LeftButton);
            QCOMPARE(w.ui.questions.size(), std::size_t{1});
            QCOMPARE(w.ui.questions[0].text, Text(Str::NoSystemRandomQuestion));
            QCOMPARE(w.ui.questions[0].caption, QStringLiteral("Achtung!"));
            // After No the file is missing or empty, and ReadAll gives size 0 in both cases.
            QCOMPARE(ReadAll(path("rnd.pad")).size(), 0); // No: nothing written
            w.ui.yesNoAnswer = true;
            QTest::mouseClick(extend ? w.sources()->extendButton() : w.sources()->createButton(), Qt::LeftButton);
            // After Yes the key holds exactly the 100 bytes of the entry.
            QCOMPARE(ReadAll(path("rnd.pad")).size(), 100);
        }
    }

    void deviceSourceIsRefusedWithItsOwnMessage()
    {
        Wizard w(path("dev.pad"), KeyWizard::SourcesPageId);
        // A device path listed as a file source is refused, and the message points to the system
        // random button as the way to use such a source.
        w.sources()->sourceList()->addItem(QStringLiteral("file: /dev/urandom (0)"));
        QTest::mouseClick(w.sources()->createButton(), Qt::LeftButton);
        QCOMPARE(w.ui.messages.size(), std::size_t{1});
        QCOMPARE(w.ui.messages[0].text, Text(Str::NotRegularFileSource));
        QVERIFY(w.ui.messages[0].text.contains(QStringLiteral("Systemzufall hinzufügen")));
    }

    void keyCheckShowsTheGradesOfTheKey()
    {
        Wizard w(path("check.pad"), KeyWizard::SourcesPageId);
        w.addSystemRandom(QStringLiteral("300000"));
        QTest::mouseClick(w.sources()->createButton(), Qt::LeftButton);
        w.wizard.next();
        // Fixed bytes in place of the fresh ones, so the verdict "gut" cannot fail by chance.
        const std::vector<std::uint8_t> sample = qmtest::SampleBytes(300000, 11);
        QFile fixed(path("check.pad"));
        QVERIFY(fixed.open(QIODevice::WriteOnly));
        // The sample overwrites the freshly written key, so the check rates fixed data.
        fixed.write(reinterpret_cast<const char*>(sample.data()), static_cast<qint64>(sample.size()));
        fixed.close();
        KeyRefinePage* refine = w.wizard.refinePage();
        QCOMPARE(refine->checkButton()->text(), QString::fromUtf8("Schlüssel &prüfen"));
        QTest::mouseClick(refine->checkButton(), Qt::LeftButton);
        QCOMPARE(w.ui.messages.size(), std::size_t{1});
        QCOMPARE(w.ui.messages[0].caption, QString::fromUtf8("Schlüsselprüfung"));
        const QString text = w.ui.messages[0].text;
        QVERIFY2(text.contains(QStringLiteral("Urteil: gut")), qPrintable(text));
        QVERIFY(text.contains(Text(Str::KeyCheckDisclaimer)));
        // The report names the number of bytes checked and the position the check started at.
        QVERIFY(text.contains(QStringLiteral("Prüfung von 300000 Bytes ab Position 0:")));

        // The same key with a constant tail is bad.
        QFile key(path("check.pad"));
        QVERIFY(key.open(QIODevice::Append));
        // With 100000 constant bytes added, a quarter of the 400000-byte key is one repeated
        // value, and the verdict turns bad.
        key.write(QByteArray(100000, 'A'));
        key.close();
        QTest::mouseClick(refine->checkButton(), Qt::LeftButton);
        QVERIFY(w.ui.messages.back().text.contains(QStringLiteral("Urteil: schlecht")));
    }

    void keyCheckStopsWithoutAResult()
    {
        Wizard w(path("stop.pad"), KeyWizard::SourcesPageId);
        // A large key makes the check show a progress window that the timer can cancel.
        w.addSystemRandom(QStringLiteral("2000000"));
        QTest::mouseClick(w.sources()->createButton(), Qt::LeftButton);
        w.wizard.next();
        QTimer stopper;
        stopper.setInterval(0);
        // The timer starts only after the key is written, so its cancel click can only hit the
        // check's progress window.
        QObject::connect(&stopper, &QTimer::timeout, [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* progress = qobject_cast<ProgressWindow*>(widget); progress && progress->isVisible())
                    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
            }
        });
        stopper.start();
        QTest::mouseClick(w.wizard.refinePage()->checkButton(), Qt::LeftButton);
        stopper.stop();
        // A cancelled check shows no message at all.
        QVERIFY(w.ui.messages.empty());
    }
};

} // namespace

QM_REGISTER_TEST(KeyQualityTest);
#include "KeyQualityTest.moc"
