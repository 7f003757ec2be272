// The settings dialog: defaults, cancelling, and OK with the settings file written.

#include "app/IniFile.h"
#include "app/Settings.h"
#include "engine/Random.h"
#include "ui/CommandIds.h"
#include "ui/SettingsDialog.h"
#include "ui/TestRegistry.h"
#include "ui/ModalAnswerer.h"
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

Settings OddSettings()
{
    Settings settings = DefaultSettings();
    settings.DecodePrefix = "dec_";
    settings.CipherSuffix = ".x";
    settings.AsciiSuffix = ".y";
    settings.RndMul = 69069;
    settings.RndAdd = 1;
    settings.ConsumeKey = 1;
    settings.DeleteafterOperation = 1;
    return settings;
}

class SettingsDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    std::string iniPath() const { return (m_dir.path() + "/quillmark.INI").toStdString(); }

private slots:
    void init() { QFile::remove(QString::fromStdString(iniPath())); }
    void cleanup() { SetRandomParameters(kDefaultRndMul, kDefaultRndAdd); }

    void showsTheRecordAndPutsDefaultsIntoTheFieldsOnly()
    {
        Settings settings = OddSettings();
        SettingsDialog dialog(settings, nullptr);
        QCOMPARE(dialog.decodePrefixField()->text(), QStringLiteral("dec_"));
        QCOMPARE(dialog.multiplierField()->text(), QStringLiteral("69069"));
        QVERIFY(dialog.consumeKeyBox()->isChecked());
        QVERIFY(dialog.deleteSourcesBox()->isChecked());

        QTest::mouseClick(dialog.defaultsButton(), Qt::LeftButton);
        QCOMPARE(dialog.decodePrefixField()->text(), QStringLiteral("~"));
        QCOMPARE(dialog.cipherSuffixField()->text(), QStringLiteral(".qmk"));
        QCOMPARE(dialog.asciiSuffixField()->text(), QStringLiteral(".asc"));
        QCOMPARE(dialog.multiplierField()->text(), QString::number(kDefaultRndMul));
        QCOMPARE(dialog.addendField()->text(), QString::number(kDefaultRndAdd));
        QVERIFY(!dialog.consumeKeyBox()->isChecked());
        QVERIFY(!dialog.deleteSourcesBox()->isChecked());
        dialog.reject();
        QCOMPARE(settings.DecodePrefix, std::string("dec_"));
        QCOMPARE(settings.RndMul, 69069u);
        QCOMPARE(settings.ConsumeKey, 1);
    }

    void cancelChangesNothingAndWritesNothing()
    {
        Settings settings = OddSettings();
        ScriptedMainDialog window(settings, iniPath());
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
            dialog->cipherSuffixField()->setText(QString(40, QLatin1Char('s')));
            dialog->asciiSuffixField()->setText(QString::fromUtf8(".äsc"));
            dialog->multiplierField()->setText(QStringLiteral("zwölf"));
            dialog->addendField()->setText(QStringLiteral("-1"));
            dialog->consumeKeyBox()->setChecked(false);
            QTest::keyClick(dialog, Qt::Key_Return); // OK is the default button
        });
        window.runCommand(CmdSettings);
        QCOMPARE(settings.DecodePrefix, std::string());
        QCOMPARE(settings.CipherSuffix, std::string(31, 's'));
        QCOMPARE(settings.AsciiSuffix, std::string(".äsc"));
        QCOMPARE(settings.RndMul, 0u);
        QCOMPARE(settings.RndAdd, 4294967295u);
        QCOMPARE(settings.ConsumeKey, 0);
        QCOMPARE(settings.DeleteafterOperation, 1);
        QCOMPARE(GetRandomParameters().multiplier, 0u);

        const IniFile ini(iniPath());
        QVERIFY(ini.exists());
        QCOMPARE(ini.readString("Quillmark", "CipherSuffix", "", 64), std::string(31, 's'));
        QCOMPARE(ini.readString("Quillmark", "RndAdd", "", 64), std::string("4294967295"));
        QCOMPARE(ini.readString("Quillmark", "ConsumeKey", "", 64), std::string("0"));
        QCOMPARE(window.status(), std::string("Bereit."));
    }

    // A separator would put outputs into another folder: OK explains and keeps the dialog open.
    void okRefusesAPathSeparatorInPrefixOrSuffix_data()
    {
        QTest::addColumn<int>("field"); // 0 prefix, 1 cipher suffix, 2 ASCII suffix
        QTest::addColumn<QString>("text");
        QTest::newRow("prefix ../x") << 0 << "../x";
        QTest::newRow("cipher suffix /x") << 1 << "/x";
        QTest::newRow("ASCII suffix with backslash") << 2 << ".a\\b";
    }
    void okRefusesAPathSeparatorInPrefixOrSuffix()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        Settings settings = OddSettings();
        SettingsDialog dialog(settings, nullptr);
        QLineEdit* fields[] = {dialog.decodePrefixField(), dialog.cipherSuffixField(), dialog.asciiSuffixField()};
        fields[field]->setText(text);
        dialog.show();
        QString shown;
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

    void fieldNumbersReadLikeTheSignedConversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("value");
        QTest::newRow("plain") << "1103515245" << 1103515245u;
        QTest::newRow("blanks") << " 42 " << 42u;
        QTest::newRow("negative") << "-2" << 4294967294u;
        QTest::newRow("above int32") << "2147483648" << 0u;
        QTest::newRow("trailing text") << "12abc" << 0u;
        QTest::newRow("empty") << "" << 0u;
    }
    void fieldNumbersReadLikeTheSignedConversion()
    {
        QFETCH(QString, text);
        QFETCH(uint, value);
        QCOMPARE(ParseSignedField(text), value);
    }
};

} // namespace

QM_REGISTER_TEST(SettingsDialogTest);
#include "SettingsDialogTest.moc"
