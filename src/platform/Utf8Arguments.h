#pragma once

#include <string>
#include <vector>

namespace sorvane {

// The program's arguments in UTF-8. On Windows they are read from the wide
// command line (the narrow argv there is in the ANSI code page and loses any
// name it cannot represent); elsewhere argv is taken as it is.
class Utf8Arguments {
public:
    Utf8Arguments(int argc, char** argv);

    int argc() const { return static_cast<int>(args_.size()); }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> args_;
    std::vector<char*> pointers_;
};

}  // namespace sorvane
