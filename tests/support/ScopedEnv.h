#pragma once
// Sets or unsets one environment variable for as long as it lives, then puts
// back what was there before, also when a test stops early at a failed
// assertion. As a fixture's member it holds from before SetUp until after
// TearDown. TZ is read again (tzset) each time it changes.
//
// Make and end it on the test's main thread: the environment is not safe to
// change while another thread reads it. The game reads it there only: a
// transfer takes what it needs of the configuration when it is sent
// (CurlHttp.h), and its worker reads none of it, so a test may change a
// variable while transfers run. Only the C library's resolver reads it on
// another thread, for a host given by name (the local servers are given by
// address): change no variable while such a transfer runs.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

class ScopedEnv {
public:
    // `value` null: the variable is unset meanwhile.
    ScopedEnv(std::string name, const char* value) : m_name(std::move(name)) {
        if (const char* before = std::getenv(m_name.c_str()))
            m_before = before;
        set(value);
    }
    ~ScopedEnv() { set(m_before ? m_before->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const char* value) {
        if (value)
            setenv(m_name.c_str(), value, 1);
        else
            unsetenv(m_name.c_str());
        if (m_name == "TZ")
            tzset();
    }

    std::string m_name;
    std::optional<std::string> m_before;
};
