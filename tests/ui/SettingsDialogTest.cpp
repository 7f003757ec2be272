// The settings dialog: defaults, cancelling, and OK with the settings file written.

#include "ui/SettingsDialog.h"
#include "app/IniFile.h"
#include "app/Settings.h"
#include "engine/Random.h"
#include "ui/CommandIds.h"
#include "ui/ModalAnswerer.h"
#include "ui/TestRegistry.h"
#include "ui/UiTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using qmtest::ScriptedMainDialog;

namespace {

// Starts from DefaultSettings and changes the prefix, both suffixes and all three flags, so every
// field the Defaults button resets below visibly changes, and a record left untouched can be told
// from one overwritten.
Settings OddSettings()
{
    Settings settings = DefaultSettings();
    settings.DecodePrefix = "dec_";
    settings.CipherSuffix = ".x";
    settings.AsciiSuffix = ".y";
    // These two are what the refused and kept-back generator cases expect to find in the record
    // afterwards.
    settings.RndMul = 69069;
    settings.RndAdd = 1;
    settings.ConsumeKey = 1;
    settings.DeleteafterOperation = 1;
    settings.Authenticate = 1;
    return settings;
}

class SettingsDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The file lives in the temporary directory, which exists as long as the test object, so no
    // real settings file is ever read or written.
    std::string iniPath() const { return (m_dir.path() + "/quillmark.INI").toStdString(); }

private slots:
    // Qt Test calls init before each test function; removing the file keeps the checks that it is
    // absent or present from depending on an earlier function.
    void init() { QFile::remove(QString::fromStdString(iniPath())); }

    // The fields are filled from the record, Defaults changes only the fields, and reject leaves
    // the record holding the OddSettings values.
    void showsTheRecordAndPutsDefaultsIntoTheFieldsOnly()
    {
        Settings settings = OddSettings();
        SettingsDialog dialog(settings, nullptr);
        QCOMPARE(dialog.decodePrefixField()->text(), QStringLiteral("dec_"));
        QCOMPARE(dialog.multiplierField()->text(), QStringLiteral("69069"));
        QVERIFY(dialog.consumeKeyBox()->isChecked());
        QVERIFY(dialog.deleteSourcesBox()->isChecked());
        QVERIFY(dialog.authenticateBox()->isChecked());

        QTest::mouseClick(dialog.defaultsButton(), Qt::LeftButton);
        QCOMPARE(dialog.decodePrefixField()->text(), QStringLiteral("~"));
        QCOMPARE(dialog.cipherSuffixField()->text(), QStringLiteral(".qmk"));
        QCOMPARE(dialog.asciiSuffixField()->text(), QStringLiteral(".asc"));
        QCOMPARE(dialog.multiplierField()->text(), QString::number(kDefaultRndMul));
        QCOMPARE(dialog.addendField()->text(), QString::number(kDefaultRndAdd));
        QVERIFY(!dialog.consumeKeyBox()->isChecked());
        QVERIFY(!dialog.deleteSourcesBox()->isChecked());
        QVERIFY(!dialog.authenticateBox()->isChecked());
        dialog.reject();
        QCOMPARE(settings.DecodePrefix, std::string("dec_"));
        QCOMPARE(settings.RndMul, 69069u);
        QCOMPARE(settings.ConsumeKey, 1);
        QCOMPARE(settings.Authenticate, 1);
    }

    // Goes through the main window's settings command: an edit and Defaults are both thrown away
    // by Escape, no settings file appears, and the status line shows the ready text.
    void cancelChangesNothingAndWritesNothing()
    {
        Settings settings = OddSettings();
        ScriptedMainDialog window(settings, iniPath());
        // Armed before runCommand, because runCommand opens the dialog modally and returns only
        // once it closes; the polling timer fires inside that modal loop.
        qmtest::OnModal<SettingsDialog>([](SettingsDialog* dialog) {
            dialog->cipherSuffixField()->setText(QStringLiteral(".neu"));
            QTest::mouseClick(dialog->defaultsButton(), Qt::LeftButton);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        window.runCommand(CmdSettings);
        QCOMPARE(settings.CipherSuffix, std::string(".x"));
        QCOMPARE(settings.ConsumeKey, 1);
        QVERIFY(!QFile::exists(QString::fromStdString(iniPath())));
        QCOMPARE(window.status(), std::string("Bereit."));
    }

    void okStoresTheFieldsAndSaves()
    {
        Settings settings = OddSettings();
        ScriptedMainDialog window(settings, iniPath());
        qmtest::OnModal<SettingsDialog>([](SettingsDialog* dialog) {
            dialog->decodePrefixField()->setText(QString());
            // Forty characters go in and the record expects 31 back, so storing cuts the cipher
            // suffix to 31 characters.
            dialog->cipherSuffixField()->setText(QString(40, QLatin1Char('s')));
            dialog->asciiSuffixField()->setText(QString::fromUtf8(".äsc"));
            // 4294967295 is the largest 32-bit unsigned value and is accepted; one more is refused
            // in the generator rows below.
            dialog->multiplierField()->setText(QStringLiteral("4294967293"));
            dialog->addendField()->setText(QStringLiteral("4294967295"));
            dialog->consumeKeyBox()->setChecked(false);
            dialog->authenticateBox()->setChecked(false);
            QTest::keyClick(dialog, Qt::Key_Return); // OK is the default button
        });
        window.runCommand(CmdSettings);
        QCOMPARE(settings.DecodePrefix, std::string());
        QCOMPARE(settings.CipherSuffix, std::string(31, 's'));
        QCOMPARE(settings.AsciiSuffix, std::string(".äsc"));
        QCOMPARE(settings.RndMul, 4294967293u);
        QCOMPARE(settings.RndAdd, 4294967295u);
        QCOMPARE(settings.ConsumeKey, 0);
        // This box was not touched in the script, so the record's 1 survives: OK stores what the
        // fields show, not defaults.
        QCOMPARE(settings.DeleteafterOperation, 1);
        QCOMPARE(settings.Authenticate, 0);

        // Reading back from the file under the Quillmark section shows OK also saved: numbers are
        // written as decimal text and cleared flags as 0.
        const IniFile ini(iniPath());
        QVERIFY(ini.exists());
        QCOMPARE(ini.readString("Quillmark", "CipherSuffix", "", 64), std::string(31, 's'));
        QCOMPARE(ini.readString("Quillmark", "RndAdd", "", 64), std::string("4294967295"));
        QCOMPARE(ini.readString("Quillmark", "ConsumeKey", "", 64), std::string("0"));
        QCOMPARE(ini.readString("Quillmark", "Authenticate", "", 64), std::string("0"));
        QCOMPARE(window.status(), std::string("Bereit."));
    }

    // A separator would put outputs into another folder: OK explains and keeps the dialog open.
    void okRefusesAPathSeparatorInPrefixOrSuffix_data()
    {
        // The number indexes the field array built in the test function.
        QTest::addColumn<int>("field"); // 0 prefix, 1 cipher suffix, 2 ASCII suffix
        QTest::addColumn<QString>("text");
        QTest::newRow("prefix ../x") << 0 << "../x";
        QTest::newRow("cipher suffix /x") << 1 << "/x";
        QTest::newRow("ASCII suffix with backslash") << 2 << ".a\\b";
    }
    // accept is called directly; the refusal box is answered by the ModalAnswerer, and afterwards
    // the dialog is still shown, focus sits on the offending field, and no text reached the
    // record.
    void okRefusesAPathSeparatorInPrefixOrSuffix()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        Settings settings = OddSettings();
        SettingsDialog dialog(settings, nullptr);
        QLineEdit* fields[] = {dialog.decodePrefixField(), dialog.cipherSuffixField(), dialog.asciiSuffixField()};
        fields[field]->setText(text);
        // Shown first, so isVisible and focusWidget tell something after accept.
        dialog.show();
        QString shown;
        // Set up before accept, since the message box runs modally inside accept; count checks
        // that exactly one box came.
        qmtest::ModalAnswerer<QMessageBox> answerer([&shown](QMessageBox* box) {
            shown = box->text();
            box->accept();
        });
        dialog.accept();
        QCOMPARE(answerer.count(), 1);
        QVERIFY(shown.contains(QStringLiteral("Pfad-Trennzeichen")));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(fields[field]));
        QCOMPARE(settings.DecodePrefix, std::string("dec_"));
        QCOMPARE(settings.CipherSuffix, std::string(".x"));
        QCOMPARE(settings.AsciiSuffix, std::string(".y"));
    }

    void numberFieldsTakeDigitsOnly()
    {
        Settings settings = OddSettings();
        SettingsDialog dialog(settings, nullptr);
        dialog.show();
        // Each field is cleared first, so only the typed characters are checked: the minus sign,
        // letters and space are dropped and "123" remains.
        for (QLineEdit* field : {dialog.multiplierField(), dialog.addendField()}) {
            field->clear();
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("-1a2 b3"));
            QCOMPARE(field->text(), QStringLiteral("123"));
        }
    }

    // What OK does with the generator's fields: refused with a message (the dialog stays open and
    // the record unchanged), a question about the short period, or stored at once.
    void okChecksTheGeneratorParameters_data()
    {
        QTest::addColumn<QString>("multiplier");
        QTest::addColumn<QString>("addend");
        QTest::addColumn<QString>("answer"); // to the question, if one comes
        QTest::addColumn<QString>("outcome");
        QTest::newRow("multiplier 0") << "0"
                                      << "12345"
                                      << ""
                                      << "refused";
        // An empty field is refused like zero rather than read as some number.
        QTest::newRow("multiplier empty") << ""
                                          << "12345"
                                          << ""
                                          << "refused";
        // 4294967296 is one past the 32-bit maximum and is refused, not wrapped around to 0.
        QTest::newRow("multiplier above 32 bits") << "4294967296"
                                                  << "1"
                                                  << ""
                                                  << "refused";
        QTest::newRow("addend empty") << "69069"
                                      << ""
                                      << ""
                                      << "refused";
        // Rows with an answer draw a question: addend 2 is even, 69071 mod 4 is 3 and 6 mod 4 is
        // 2; the last row's 1103515245 mod 4 is 1 and 12345 is odd, so it is stored without a
        // question.
        QTest::newRow("even addend, kept back") << "69069"
                                                << "2"
                                                << "No"
                                                << "kept back";
        QTest::newRow("multiplier 3 mod 4, kept back") << "69071"
                                                       << "1"
                                                       << "No"
                                                       << "kept back";
        QTest::newRow("multiplier 2 mod 4, taken knowingly") << "6"
                                                             << "1"
                                                             << "Yes"
                                                             << "stored";
        QTest::newRow("full period") << "1103515245"
                                     << "12345"
                                     << ""
                                     << "stored";
    }
    // The row's values go into the fields of a shown dialog, accept runs, and the outcome is
    // judged by visibility and by the record: stored rows carry the field values over, all others
    // leave 69069 and 1.
    void okChecksTheGeneratorParameters()
    {
        QFETCH(QString, multiplier);
        QFETCH(QString, addend);
        QFETCH(QString, answer);
        QFETCH(QString, outcome);
        Settings settings = OddSettings();
        SettingsDialog dialog(settings, nullptr);
        dialog.show();
        dialog.multiplierField()->setText(multiplier);
        dialog.addendField()->setText(addend);
        QString shown;
        QList<QMessageBox::StandardButton> offered;
        // One handler serves both the refusal and the question: it keeps the text and the offered
        // buttons, then clicks Yes or No as the row says, or OK when the row has no answer.
        qmtest::OnModal<QMessageBox>([&](QMessageBox* box) {
            shown = box->text();
            for (QAbstractButton* button : box->buttons())
                offered << box->standardButton(button);
            box->button(answer == "Yes"  ? QMessageBox::Yes
                        : answer == "No" ? QMessageBox::No
                                         : QMessageBox::Ok)
                ->click();
        });
        dialog.accept();
        // Events still queued when accept returns are handled before visibility is checked.
        QCoreApplication::processEvents();
        if (outcome == "stored") {
            QVERIFY(!dialog.isVisible());
            QCOMPARE(settings.RndMul, multiplier.toUInt());
            QCOMPARE(settings.RndAdd, addend.toUInt());
        } else {
            QVERIFY(dialog.isVisible());
            QCOMPARE(settings.RndMul, 69069u);
            QCOMPARE(settings.RndAdd, 1u);
            QVERIFY(!shown.isEmpty());
        }
        // A refusal offers OK alone, with no way to go on with the values.
        if (outcome == "refused")
            QCOMPARE(offered, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        // The text goes to the failure report, so a question that does not mention the generator
        // test shows what it said instead.
        if (!answer.isEmpty())
            QVERIFY2(shown.contains(QStringLiteral("generator-test")), qPrintable(shown));
    }
};

} // namespace

// Adds this class to the registry before main runs, under the name used on the command line and by
// ctest.
QM_REGISTER_TEST(SettingsDialogTest);
#include "SettingsDialogTest.moc"
