// Runs every registered test class; the exit code is non-zero when any of them failed.

#include "ui/QtTranslations.h"
#include "ui/TestRegistry.h"

#include <QApplication>
#include <QTest>

int main(int argc, char** argv)
{
    // As the program starts, under a language that is not German: Qt's own dialogs must speak
    // German all the same.
    qunsetenv("LC_ALL");
    qputenv("LANG", "C.UTF-8");
    qm::GermanQtLocale germanQtLocale;
    QApplication application(argc, argv);
    germanQtLocale.release();
    int failures = 0;
    for (const auto& make : qmtest::TestRegistry()) {
        const std::unique_ptr<QObject> test = make();
        failures += QTest::qExec(test.get(), argc, argv) != 0 ? 1 : 0;
    }
    return failures;
}
