// The progress window: every way of asking to stop, the owner disabled while it is open, and
// its layout after a resize.

#include "ui/ProgressWindow.h"
#include "ui/TestRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qm;

namespace {

class ProgressWindowTest : public QObject {
    Q_OBJECT

private slots:
    void stopsWhenAsked_data()
    {
        QTest::addColumn<QString>("way");
        for (const char* way : {"button", "enter", "escape", "close box"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void stopsWhenAsked()
    {
        QFETCH(QString, way);
        QWidget owner;
        owner.show();
        ProgressWindow* window = ProgressOpen(&owner, true, QStringLiteral("Verschlüssele Datei(en)"), QString());
        QVERIFY(window);
        QVERIFY(!owner.isEnabled());
        QVERIFY(window->isEnabled());
        QVERIFY(window->cancelButton()->isEnabled());
        QVERIFY(!ProgressPump(window)); // nothing pending, no stop asked

        if (way == "button")
            QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        else if (way == "enter")
            QTest::keyClick(window, Qt::Key_Return);
        else if (way == "escape")
            QTest::keyClick(window, Qt::Key_Escape);
        else
            window->close();

        QVERIFY(ProgressPump(window));
        QVERIFY(ProgressPump(window)); // a stop is never taken back
        QVERIFY(window->isVisible());  // the window waits for the operation to end
        QVERIFY(ProgressClose(window));
        QVERIFY(owner.isEnabled());
    }

    void showsTextAndTitle()
    {
        ProgressWindow* window = ProgressOpen(nullptr, false, QStringLiteral("Test"), QString());
        QCOMPARE(window->windowTitle(), QStringLiteral("Test"));
        QCOMPARE(window->textLine()->text(), QStringLiteral(" "));
        ProgressSetText(window, QStringLiteral("\nTeste Datei:\n\n/a/b"));
        QCOMPARE(window->textLine()->text(), QStringLiteral("\nTeste Datei:\n\n/a/b"));
        QCOMPARE(window->cancelButton()->text(), QStringLiteral("&Abbruch"));
        QVERIFY(ProgressClose(window));
    }

    void keepsTheButtonCentredAfterResizing_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("400x130") << QSize(400, 130);
        QTest::newRow("401x160") << QSize(401, 160);
    }
    void keepsTheButtonCentredAfterResizing()
    {
        QFETCH(QSize, size);
        ProgressWindow* window = ProgressOpen(nullptr, false, QStringLiteral("Test"), QString());
        ProgressResize(window, size.width(), size.height());
        QCoreApplication::processEvents();
        QCOMPARE(window->frameGeometry().size(), size);
        const int width = window->width();
        const int height = window->height();
        const QRect button = window->cancelButton()->geometry();
        QCOMPARE(button.left(), (width - button.width()) / 2);
        QCOMPARE(button.top(), height - button.height() - 5);
        QCOMPARE(window->textLine()->geometry(), QRect(5, 5, width - 10, height - button.height() - 10));
        ProgressClose(window);
    }

    void pumpDispatchesWhatIsPending()
    {
        ProgressWindow* window = ProgressOpen(nullptr, false, QStringLiteral("Test"), QString());
        bool ran = false;
        QTimer::singleShot(0, window, [&ran] { ran = true; });
        QVERIFY(!ProgressPump(window));
        QVERIFY(ran);
        ProgressClose(window);
    }

    void nullWindowDoesNothing()
    {
        ProgressSetText(nullptr, QStringLiteral("x"));
        ProgressResize(nullptr, 10, 10);
        QVERIFY(!ProgressPump(nullptr));
        QVERIFY(!ProgressClose(nullptr));
    }
};

} // namespace

QM_REGISTER_TEST(ProgressWindowTest);
#include "ProgressWindowTest.moc"
