#pragma once

#include "FakePlatform.h"

#include <optional>
#include <string>

// The fake platform with the program's folder under the test's control, so a
// test decides whether "logo.png" is shipped (the build puts a real one
// beside the test programs).
class DataDirPlatform : public sorvane::testing::FakePlatform {
public:
    // nullopt: the executable's folder cannot be found.
    std::optional<std::string> executable_dir;

    sorvane::Result<std::string> executable_directory() override
    {
        if (executable_dir)
            return *executable_dir;
        return sorvane::testing::permission_denied_error("/proc/self/exe");
    }
};
