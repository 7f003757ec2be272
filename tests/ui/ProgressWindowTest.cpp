// The progress window: every way of asking to stop, the owner disabled while it is open, and
// its layout after a resize.

#include "ui/ProgressWindow.h"
#include "ui/TestRegistry.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace qm;

namespace {

// Every test that opens a window ends with ProgressClose, which also gives a disabled owner its
// input back.
class ProgressWindowTest : public QObject {
    Q_OBJECT

private slots:
    void stopsWhenAsked_data()
    {
        QTest::addColumn<QString>("way");
        // One row per way of asking to stop: the button, Return, Escape and the window's close
        // box.
        for (const char* way : {"button", "enter", "escape", "close box"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void stopsWhenAsked()
    {
        QFETCH(QString, way);
        QWidget owner;
        owner.show();
        // Opened with true and an owner, the window disables the owner while staying enabled
        // itself, as the checks below show.
        ProgressWindow* window = ProgressOpen(&owner, true, QStringLiteral("Verschlüssele Datei(en)"), QString());
        QVERIFY(window);
        QVERIFY(!owner.isEnabled());
        QVERIFY(window->isEnabled());
        QVERIFY(window->cancelButton()->isEnabled());
        // Before any request, pumping finds nothing to act on and reports false.
        QVERIFY(!ProgressPump(window)); // nothing pending, no stop asked

        if (way == "button")
            QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        else if (way == "enter")
            QTest::keyClick(window, Qt::Key_Return);
        else if (way == "escape")
            QTest::keyClick(window, Qt::Key_Escape);
        else
            window->close();

        // Whichever way was used, the next pump returns true.
        QVERIFY(ProgressPump(window));
        QVERIFY(ProgressPump(window)); // a stop is never taken back
        QVERIFY(window->isVisible());  // the window waits for the operation to end
        // Closing returns true for a real window and re-enables the owner.
        QVERIFY(ProgressClose(window));
        QVERIFY(owner.isEnabled());
    }

    void showsTextAndTitle()
    {
        ProgressWindow* window = ProgressOpen(nullptr, false, QStringLiteral("Test"), QString());
        QCOMPARE(window->windowTitle(), QStringLiteral("Test"));
        // A fresh window shows a single space rather than an empty text line.
        QCOMPARE(window->textLine()->text(), QStringLiteral(" "));
        ProgressSetText(window, QStringLiteral("\nTeste Datei:\n\n/a/b"));
        QCOMPARE(window->textLine()->text(), QStringLiteral("\nTeste Datei:\n\n/a/b"));
        // The ampersand marks the following letter as the button's keyboard mnemonic in Qt.
        QCOMPARE(window->cancelButton()->text(), QStringLiteral("&Abbruch"));
        QVERIFY(ProgressClose(window));
    }

    void keepsTheButtonCentredAfterResizing_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("400x130") << QSize(400, 130);
        // The odd width checks that centring rounds down the way integer division does.
        QTest::newRow("401x160") << QSize(401, 160);
    }
    void keepsTheButtonCentredAfterResizing()
    {
        QFETCH(QSize, size);
        ProgressWindow* window = ProgressOpen(nullptr, false, QStringLiteral("Test"), QString());
        ProgressResize(window, size.width(), size.height());
        QCoreApplication::processEvents();
        // ProgressResize sets the outer frame to the asked size, while the layout checks below use
        // the inner width and height.
        QCOMPARE(window->frameGeometry().size(), size);
        const int width = window->width();
        const int height = window->height();
        const QRect button = window->cancelButton()->geometry();
        // With a 400 wide window and, say, an 80 wide button, the button starts at 160; it sits 5
        // pixels above the bottom edge.
        QCOMPARE(button.left(), (width - button.width()) / 2);
        QCOMPARE(button.top(), height - button.height() - 5);
        // The text line keeps 5 pixels from the top and the sides and ends where the button
        // begins: at 130 high with a 30 high button, it is 90 high.
        QCOMPARE(window->textLine()->geometry(), QRect(5, 5, width - 10, height - button.height() - 10));
        ProgressClose(window);
    }

    // The window appears only at its first pump, already at its size, and whole on the screen
    // wherever its owner stands and however large it is asked to be.
    void appearsSizedAndWithinTheScreen_data()
    {
        // The rows are built from the primary screen's usable area, which excludes what the
        // desktop reserves, such as task bars.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QSize>("size");
        QTest::newRow("centred") << QRect(area.center() - QPoint(200, 150), QSize(400, 300)) << QSize(400, 160);
        QTest::newRow("owner at the right bottom edge")
            << QRect(area.right() - 150, area.bottom() - 100, 300, 200) << QSize(400, 160);
        QTest::newRow("owner larger than the screen") << QRect(area.topLeft(), area.size() * 2) << QSize(400, 160);
        // Twice the screen in each direction cannot fit, so this row only checks that the window
        // lies within the screen.
        QTest::newRow("asked larger than the screen") << QRect(area.topLeft(), QSize(300, 200)) << area.size() * 2;
    }
    void appearsSizedAndWithinTheScreen()
    {
        QFETCH(QRect, owner);
        QFETCH(QSize, size);
        QWidget ownerWindow;
        ownerWindow.setGeometry(owner);
        ownerWindow.show();
        ProgressWindow* window = ProgressOpen(&ownerWindow, true, QStringLiteral("Mischen"), QString());
        ProgressResize(window, size.width(), size.height());
        // Opening and resizing alone do not show the window.
        QVERIFY(!window->isVisible());
        const QSize before = window->size();
        ProgressPump(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->size(), before);
        // The window's own screen is used, as it may differ from the primary one the rows were
        // built from.
        const QRect area = window->screen()->availableGeometry();
        QVERIFY2(area.contains(window->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                        .arg(window->frameGeometry().x())
                                                                        .arg(window->frameGeometry().y())
                                                                        .arg(window->frameGeometry().width())
                                                                        .arg(window->frameGeometry().height())));
        if (size.width() <= area.width() && size.height() <= area.height())
            QCOMPARE(window->frameGeometry().size(), size);
        ProgressClose(window);
    }

    // A long text and the percentage bar make the window taller rather than cut the text.
    void growsToShowTextAndBar()
    {
        ProgressWindow* window = ProgressOpen(nullptr, false, QStringLiteral("Test"), QString());
        ProgressResize(window, 400, 130);
        // With a percentage set, the bar is expected to be visible once the pump has run.
        window->setPercent(42);
        ProgressSetText(window, QStringLiteral("\nVerschlüssele Datei:\n\n") + QString(300, QLatin1Char('x')));
        ProgressPump(window);
        QVERIFY(window->percentBar()->isVisible());
        QCOMPARE(window->percentBar()->value(), 42);
        // heightForWidth gives the height the wrapped text needs at the label's width, so this
        // checks that the label is not cut short.
        QVERIFY(window->textLine()->height() >= window->textLine()->heightForWidth(window->textLine()->width()));
        // Text, bar and button stack from top to bottom without overlap.
        QVERIFY(window->textLine()->geometry().bottom() < window->percentBar()->geometry().top());
        QVERIFY(window->percentBar()->geometry().bottom() < window->cancelButton()->geometry().top());
        ProgressClose(window);
    }

    void pumpDispatchesWhatIsPending()
    {
        ProgressWindow* window = ProgressOpen(nullptr, false, QStringLiteral("Test"), QString());
        bool ran = false;
        // A zero timer stays queued until events are processed, so ran turns true only through the
        // pump.
        QTimer::singleShot(0, window, [&ran] { ran = true; });
        QVERIFY(!ProgressPump(window));
        QVERIFY(ran);
        ProgressClose(window);
    }

    void nullWindowDoesNothing()
    {
        // Every call accepts a null window: the setters do nothing, and pump and close return
        // false.
        ProgressSetText(nullptr, QStringLiteral("x"));
        ProgressResize(nullptr, 10, 10);
        QVERIFY(!ProgressPump(nullptr));
        QVERIFY(!ProgressClose(nullptr));
    }
};

} // namespace

QM_REGISTER_TEST(ProgressWindowTest);
#include "ProgressWindowTest.moc"
