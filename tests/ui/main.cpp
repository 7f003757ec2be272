// Runs the registered Qt Test classes; the exit code is non-zero when any of them failed.
//
//   test_ui                       every class, one after the other
//   test_ui CLASS [QTEST ARGS]    that class only, with QTest's own arguments (functions, -v2, ...)
//   test_ui -list-classes         the registered class names, one a line
//   test_ui -expect-classes NAME...  fails unless exactly these classes are registered
//
// ctest runs one class per entry (see tests/CMakeLists.txt), so "ctest -R" picks single classes.

#include "ui/QtTranslations.h"
#include "ui/TestRegistry.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

const qmtest::RegisteredTest* FindTest(const char* name)
{
    for (const auto& test : qmtest::TestRegistry()) {
        if (test.name == name)
            return &test;
    }
    return nullptr;
}

// The class list CMake found in the sources must be the one compiled in: a class it missed would
// silently never run under ctest.
int ExpectClasses(int argc, char** argv)
{
    const std::set<std::string> expected(argv + 2, argv + argc);
    std::set<std::string> registered;
    for (const auto& test : qmtest::TestRegistry())
        registered.insert(test.name);
    int mismatches = 0;
    for (const auto& name : registered) {
        if (!expected.count(name)) {
            std::fprintf(stderr, "registered but not known to ctest: %s\n", name.c_str());
            ++mismatches;
        }
    }
    for (const auto& name : expected) {
        if (!registered.count(name)) {
            std::fprintf(stderr, "known to ctest but not registered: %s\n", name.c_str());
            ++mismatches;
        }
    }
    return mismatches == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program starts, under a language that is not German: Qt's own dialogs must speak
    // German all the same.
    qunsetenv("LC_ALL");
    qputenv("LANG", "C.UTF-8");
    qm::GermanQtLocale germanQtLocale;
    QApplication application(argc, argv);
    germanQtLocale.release();
    if (argc >= 2 && std::strcmp(argv[1], "-list-classes") == 0) {
        for (const auto& test : qmtest::TestRegistry())
            std::printf("%s\n", test.name.c_str());
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "-expect-classes") == 0)
        return ExpectClasses(argc, argv);

    // A first argument that is not an option names the class to run; the rest go to QTest.
    if (argc >= 2 && argv[1][0] != '-') {
        const qmtest::RegisteredTest* test = FindTest(argv[1]);
        if (!test) {
            std::fprintf(stderr, "test_ui: no test class '%s'; see -list-classes\n", argv[1]);
            return 2;
        }
        std::vector<char*> args{argv[0]};
        args.insert(args.end(), argv + 2, argv + argc);
        const std::unique_ptr<QObject> object = test->make();
        return QTest::qExec(object.get(), static_cast<int>(args.size()), args.data()) != 0 ? 1 : 0;
    }

    int failures = 0;
    for (const auto& test : qmtest::TestRegistry()) {
        const std::unique_ptr<QObject> object = test.make();
        failures += QTest::qExec(object.get(), argc, argv) != 0 ? 1 : 0;
    }
    return failures;
}
