/*
 * Writes a JSON array piece by piece: the constructor opens it, add writes each element, and
 * finish closes it once.
 */
#include "JsonArrayWriter.h"

#include "OutputText.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace sorvane {

JsonArrayWriter::JsonArrayWriter(std::ostream& out, std::string indent)
    : out_(out), indent_(std::move(indent)), element_indent_(indent_ + "  ")
{
    out_ << '[';
}

void JsonArrayWriter::add(const nlohmann::json& element)
{
    // The comma precedes each later element, so none trails the last.
    out_ << (empty_ ? "\n" : ",\n") << element_indent_;
    OutputText::write_indented(out_, element, element_indent_);
    empty_ = false;
}

void JsonArrayWriter::finish()
{
    if (!empty_)
        out_ << '\n' << indent_;
    out_ << ']';
}

}  // namespace sorvane
