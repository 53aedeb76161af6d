#pragma once

#include <nlohmann/json_fwd.hpp>

#include <iosfwd>
#include <string>

namespace sorvane {

// A JSON array written element by element, in the very text that
// nlohmann::json's dump(2) gives the whole array at its place in a
// document: a list of a million entries reaches the output without the
// document ever being held. `indent` is that of the line the array starts
// on (after its key); the "[" is written at once.
class JsonArrayWriter {
public:
    JsonArrayWriter(std::ostream& out, std::string indent);

    void add(const nlohmann::json& element);
    // Writes the closing bracket ("[]" for an array left empty).
    void finish();

private:
    std::ostream& out_;
    std::string indent_;
    std::string element_indent_;
    bool empty_ = true;
};

}  // namespace sorvane
