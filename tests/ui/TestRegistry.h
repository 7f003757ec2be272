#pragma once
// Several Qt Test classes in one program: each registers itself and main runs them all.

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace qmtest {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

inline std::vector<TestFactory>& TestRegistry()
{
    static std::vector<TestFactory> factories;
    return factories;
}

template <typename T>
struct RegisterTest {
    RegisterTest() { TestRegistry().push_back([] { return std::make_unique<T>(); }); }
};

} // namespace qmtest

#define QM_REGISTER_TEST(Class) static const qmtest::RegisterTest<Class> registered##Class
