/*
 * Saves a variable's prior value, sets or unsets it, and on destruction restores that value or
 * unsets it again; copying is deleted so the restore runs once.
 */
#pragma once
// Sets or clears one environment variable for the length of a test.

#include <cstdlib>
#include <optional>
#include <string>

namespace qmtest {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name it points to must outlive the object.
    const char* m_name;
    std::optional<std::string> m_old;
};

} // namespace qmtest
