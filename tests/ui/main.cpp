// Runs every registered test class; the exit code is non-zero when any of them failed.

#include "ui/TestRegistry.h"

#include <QApplication>
#include <QTest>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    int failures = 0;
    for (const auto& make : qmtest::TestRegistry()) {
        const std::unique_ptr<QObject> test = make();
        failures += QTest::qExec(test.get(), argc, argv) != 0 ? 1 : 0;
    }
    return failures;
}
