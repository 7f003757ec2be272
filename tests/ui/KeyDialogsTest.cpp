// The small dialogs of the key generator: what they show, what OK and cancel store, the number
// fields, the seed proposals from the clock and the drag-and-drop dialog's mask.

#include "app/Settings.h"
#include "engine/Random.h"
#include "ui/DragDropDialog.h"
#include "ui/MixDialog.h"
#include "ui/NormalizeDialog.h"
#include "ui/RandomNumbersDialog.h"
#include "ui/SeedProposal.h"
#include "ui/TestRegistry.h"
#include "ui/UnsignedField.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace qm;

namespace {

// Every slot with a matching _data slot runs once for each row the _data slot adds.
class KeyDialogsTest : public QObject {
    Q_OBJECT

private slots:

    // The rows cover what ParseUnsignedField takes: surrounding blanks and leading zeros are read
    // as plain decimals, while a value above 4294967295, an empty text, a sign or trailing letters
    // all give 0 rather than an error.
    void numberFieldsReadUnsignedDecimals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("value");
        QTest::newRow("plain") << QStringLiteral("8192") << 8192u;
        QTest::newRow("blanks around") << QStringLiteral(" 64 ") << 64u;
        QTest::newRow("largest") << QStringLiteral("4294967295") << 4294967295u;
        QTest::newRow("beyond 32 bits") << QStringLiteral("4294967296") << 0u;
        QTest::newRow("empty") << QString() << 0u;
        QTest::newRow("sign") << QStringLiteral("-1") << 0u;
        QTest::newRow("trailing text") << QStringLiteral("12k") << 0u;
        QTest::newRow("leading zeros") << QStringLiteral("007") << 7u;
    }
    void numberFieldsReadUnsignedDecimals()
    {
        QFETCH(QString, text);
        QFETCH(uint, value);
        QCOMPARE(ParseUnsignedField(text), value);
    }

    void randomNumbersDialogStoresOnOkOnly()
    {
        // A seed above the signed 32-bit range checks that the field shows it unsigned.
        std::uint32_t seed = 4000000000u;
        std::uint32_t count = 1048576;
        {
            RandomNumbersDialog dialog(seed, count, kBuiltInParameters, nullptr);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Zufallszahlen"));
            QCOMPARE(dialog.seedField()->text(), QStringLiteral("4000000000"));
            QCOMPARE(dialog.countField()->text(), QStringLiteral("1048576"));
            // The field is cleared first, so the typed keys form the whole text.
            dialog.countField()->clear();
            QTest::keyClicks(dialog.countField(), QStringLiteral("1a2-b3")); // digits only
            QCOMPARE(dialog.countField()->text(), QStringLiteral("123"));
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        // Cancel leaves the count as it was, although the field held an edited value.
        QCOMPARE(count, 1048576u);
        {
            RandomNumbersDialog dialog(seed, count, kBuiltInParameters, nullptr);
            // On OK both fields are stored: the too-large seed as 0 and the emptied count field as
            // 0 too.
            dialog.seedField()->setText(QStringLiteral("99999999999")); // does not fit: 0
            dialog.countField()->clear();
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(seed, 0u);
        QCOMPARE(count, 0u);
    }

    void mixAndNormalizeDialogsEditTheirSettings()
    {
        // MixDialog and NormalizeDialog edit this Settings object directly, as shown by the checks
        // after each block.
        Settings settings = DefaultSettings();
        {
            MixDialog dialog(settings, nullptr);
            QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Schlüsseldatei mischen"));
            QCOMPARE(dialog.seedField()->text(), QString::number(kDefaultRndSeed));
            QCOMPARE(dialog.windowSizeField()->text(), QStringLiteral("8192"));
            QCOMPARE(dialog.exchangesField()->text(), QStringLiteral("16384"));
            QCOMPARE(dialog.passesField()->text(), QStringLiteral("4"));
            QCOMPARE(dialog.applyButton()->text(), QStringLiteral("&Anwenden"));
            // Apply stores every field; the exchanges field holds "viele", which is no number and
            // is therefore stored as 0.
            dialog.seedField()->setText(QStringLiteral("3000000000"));
            dialog.windowSizeField()->setText(QStringLiteral("4096"));
            dialog.exchangesField()->setText(QStringLiteral("viele"));
            dialog.passesField()->setText(QStringLiteral("2"));
            QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
        }
        QCOMPARE(settings.RndSeed, 3000000000u);
        QCOMPARE(settings.MixWindowSize, 4096u);
        QCOMPARE(settings.MixNumExchg, 0u);
        QCOMPARE(settings.MixNumPass, 2u);
        {
            // The normalize dialog opens with the seed the mix dialog just stored, so both dialogs
            // share RndSeed.
            NormalizeDialog dialog(settings, nullptr);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Wiederholungen eliminieren"));
            QCOMPARE(dialog.seedField()->text(), QStringLiteral("3000000000"));
            QCOMPARE(dialog.windowSizeField()->text(), QStringLiteral("64"));
            dialog.windowSizeField()->setText(QStringLiteral("255"));
            // Escape closes the dialog without storing, so the window size stays 64 although 255
            // was typed.
            QTest::keyClick(&dialog, Qt::Key_Escape);
        }
        QCOMPARE(settings.RepLimWindowSize, 64u);
        {
            NormalizeDialog dialog(settings, nullptr);
            dialog.windowSizeField()->setText(QStringLiteral("255"));
            QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
        }
        QCOMPARE(settings.RepLimWindowSize, 255u);
        QCOMPARE(settings.RndSeed, 3000000000u);
    }

    void seedProposalIsOneGeneratorStepFromTheTicks()
    {
        // From ticks 0 one step gives just the addend, so the proposal equals kDefaultRndAdd.
        QCOMPARE(ProposeSeed(0, kBuiltInParameters), kDefaultRndAdd);
        RandomState state = 123456;
        QCOMPARE(ProposeSeed(123456, kBuiltInParameters), NextRandom(state, kBuiltInParameters));
        // Even for the largest tick count the proposal stays below 0x80000000, with its top bit
        // clear.
        QVERIFY(ProposeSeed(0xFFFFFFFFu, kBuiltInParameters) < 0x80000000u);
        // With multiplier 3 and addend 1 one step from 7 gives 7 * 3 + 1 = 22.
        QCOMPARE(ProposeSeed(7, {3, 1}), 22u);
    }

    void proposeButtonsPutAClockSeedIntoTheField_data()
    {
        // There is one row for each dialog that has a propose button.
        QTest::addColumn<QString>("dialog");
        for (const char* name : {"random numbers", "mix", "normalize"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void proposeButtonsPutAClockSeedIntoTheField()
    {
        QFETCH(QString, dialog);
        Settings settings = DefaultSettings();
        std::unique_ptr<QDialog> window;
        QLineEdit* field = nullptr;
        QPushButton* propose = nullptr;
        if (dialog == "random numbers") {
            // The random numbers dialog takes the seed, count and generator parameters from the
            // settings; the other two take the whole Settings object.
            auto* d =
                new RandomNumbersDialog(settings.RndSeed, settings.RndNum, GeneratorParameters(settings), nullptr);
            field = d->seedField();
            propose = d->proposeButton();
            window.reset(d);
        } else if (dialog == "mix") {
            auto* d = new MixDialog(settings, nullptr);
            field = d->seedField();
            propose = d->proposeButton();
            window.reset(d);
        } else {
            auto* d = new NormalizeDialog(settings, nullptr);
            field = d->seedField();
            propose = d->proposeButton();
            window.reset(d);
        }
        QCOMPARE(propose->text(), QStringLiteral("&..."));
        // The ticks are read before and after the click, and the shown seed must be the proposal
        // for some tick count in between, so a clock that moves during the click still matches.
        const std::uint32_t before = TickCount();
        QTest::mouseClick(propose, Qt::LeftButton);
        const std::uint32_t after = TickCount();
        const std::uint32_t shown = field->text().toUInt();
        bool matched = false;
        // The loop runs up to and including after; the unsigned counter also walks correctly
        // across a wrap past 0xFFFFFFFF.
        for (std::uint32_t ticks = before; ticks != after + 1; ++ticks)
            matched = matched || ProposeSeed(ticks, qm::kBuiltInParameters) == shown;
        QVERIFY(matched);
        QCOMPARE(settings.RndSeed, kDefaultRndSeed); // only the field changes
    }

    void dragDropDialogEditsMaskAndSubfolders_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<int>("includeSubDirs");
        QTest::newRow("ok") << QStringLiteral("*.txt") << false << true << QStringLiteral("*.txt") << 0;
        QTest::newRow("cut to 31 characters")
            << QString(40, QLatin1Char('a')) << true << true << QString(31, QLatin1Char('a')) << 1;
        QTest::newRow("empty accepted") << QString() << true << true << QString() << 1;
        QTest::newRow("cancel") << QStringLiteral("*.txt") << false << false << QStringLiteral("*.*") << 1;
    }
    void dragDropDialogEditsMaskAndSubfolders()
    {
        QFETCH(QString, typed);
        QFETCH(bool, checked);
        QFETCH(bool, ok);
        QFETCH(QString, mask);
        QFETCH(int, includeSubDirs);
        // Starting values of "*.*" and 1 let the test check that the dialog shows what it was
        // given.
        std::string maskValue = "*.*";
        std::int32_t subDirs = 1;
        DragDropDialog dialog(maskValue, subDirs, nullptr);
        QCOMPARE(dialog.maskField()->text(), QStringLiteral("*.*"));
        QVERIFY(dialog.subDirsBox()->isChecked());
        QCOMPARE(dialog.subDirsBox()->text(), QStringLiteral("&Unterverzeichnisse einbeziehen"));
        dialog.maskField()->setText(typed);
        dialog.subDirsBox()->setChecked(checked);
        QTest::mouseClick(ok ? dialog.okButton() : dialog.cancelButton(), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(maskValue), mask);
        QCOMPARE(subDirs, includeSubDirs);
    }
};

} // namespace

QM_REGISTER_TEST(KeyDialogsTest);
#include "KeyDialogsTest.moc"
