#pragma once
// Several Qt Test classes in one program: each registers itself under its class name, and main runs
// them all or the one named on the command line. tests/CMakeLists.txt finds the names by looking
// for QM_REGISTER_TEST in the sources, so a class is registered with the macro, one per line.

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qmtest {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

struct RegisteredTest {
    std::string name;
    TestFactory make;
};

inline std::vector<RegisteredTest>& TestRegistry()
{
    static std::vector<RegisteredTest> tests;
    return tests;
}

template <typename T>
struct RegisterTest {
    explicit RegisterTest(const char* name)
    {
        TestRegistry().push_back({name, [] { return std::make_unique<T>(); }});
    }
};

} // namespace qmtest

#define QM_REGISTER_TEST(Class) static const qmtest::RegisterTest<Class> registered##Class(#Class)
