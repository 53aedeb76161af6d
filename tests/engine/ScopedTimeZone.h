#pragma once

// Setting TZ is how a POSIX process changes its time zone; Windows tests do
// not use this.
#ifndef _WIN32

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace sorvane::testing {

// Sets TZ for one scope (POSIX rule strings need no time-zone database).
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace sorvane::testing

#endif
