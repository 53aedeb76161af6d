#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// Sets an environment variable for one scope (nullptr: unsets it) and puts
// back what was there before, set or unset.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Points the home trash (and everything else under XDG_DATA_HOME) at `dir` for one scope.
class ScopedDataHome : public ScopedEnv {
public:
    explicit ScopedDataHome(const std::filesystem::path& dir) : ScopedEnv("XDG_DATA_HOME", dir.string()) {}
};
