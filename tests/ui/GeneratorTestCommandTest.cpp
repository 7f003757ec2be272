// Command 2016, the generator test: its progress window and reports, cancelling, and that it
// leaves the main window enabled and the settings unchanged.

#include "app/Settings.h"
#include "engine/Random.h"
#include "ui/CommandIds.h"
#include "ui/ProgressWindow.h"
#include "ui/TestRegistry.h"
#include "ui/UiTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qm;
using qmtest::ScriptedMainDialog;

namespace {

// Each test writes its settings file into this temporary folder, so the real configuration is
// never touched.
class GeneratorTestCommandTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void runsUntilCancelledWhenAValueIsNeverLeft()
    {
        // Multiplier 1 and addend 0 in the settings: every draw gives 0, the bitmap never fills.
        Settings settings = DefaultSettings();
        settings.RndMul = 1;
        settings.RndAdd = 0;
        ScriptedMainDialog window(settings, (m_dir.path() + "/quillmark.INI").toStdString());
        window.show();
        window.setStatus(std::string("vorher"));

        QString title;
        QString firstText;
        QString report;
        QSize size;
        QWidget* owner = nullptr;
        bool mainEnabled = false;
        // With interval 0 the timer fires on every pass of the event loop, which keeps running
        // while the command's progress window is open inside runCommand.
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<ProgressWindow*>(widget);
                if (!progress || !progress->isVisible() || progress->cancelled())
                    continue;
                // Title, first text, size, owner and the main window's state are taken only at the
                // first sighting; report keeps the latest text on every pass.
                if (title.isEmpty()) {
                    title = progress->windowTitle();
                    firstText = progress->textLine()->text();
                    size = progress->frameGeometry().size();
                    owner = progress->parentWidget();
                    mainEnabled = window.isEnabled();
                }
                report = progress->textLine()->text();
                // Under these settings the command never ends by itself, so the first text that
                // reports hits cancels it.
                if (report.contains(QStringLiteral("Treffer")))
                    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
            }
        });
        watch.start();
        window.runCommand(CmdGeneratorTest);
        watch.stop();

        QCOMPARE(title, QStringLiteral("Random Test"));
        QVERIFY(firstText == QStringLiteral("Random Test") || firstText.startsWith(QStringLiteral("Random-Test")));
        QCOMPARE(size, QSize(400, 150));
        QCOMPARE(owner, static_cast<QWidget*>(&window));
        QVERIFY(mainEnabled);
        // The report shows the range, the hits in thousands and the total number of draws, then
        // one set bit out of 16777216, since every draw lands on the same value.
        const QRegularExpression format(
            QStringLiteral("^Random-Test: \\[0 - 16777216\\[\\n(\\d+)000 Treffer von (\\d+)\\nnBits = 1 of 16777216$"));
        const QRegularExpressionMatch match = format.match(report);
        QVERIFY2(match.hasMatch(), qPrintable(report));
        // The draw that made the reported hit is not counted yet.
        QCOMPARE(match.captured(2).toLongLong(), match.captured(1).toLongLong() * 1000 - 1);

        // Once runCommand returns, no progress window is left among the top-level widgets.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<ProgressWindow*>(widget));
        // The command leaves the seed at its default, restores the status text set before it and
        // never beeps.
        QCOMPARE(settings.RndSeed, kDefaultRndSeed);
        QCOMPARE(window.status(), std::string("vorher"));
        QCOMPARE(window.beeps, 0);
    }
};

} // namespace

QM_REGISTER_TEST(GeneratorTestCommandTest);
#include "GeneratorTestCommandTest.moc"
