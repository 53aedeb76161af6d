#include "ScanJsonWriter.h"

#include "CleanerRecords.h"
#include "JsonArrayWriter.h"
#include "OutputText.h"
#include "PrintableText.h"

#include <ostream>

namespace sorvane {

namespace {

using nlohmann::json;

constexpr const char* kTopIndent = "  ";
constexpr const char* kFieldIndent = "      ";
constexpr const char* kItemIndent = "        ";

// File names need not be valid UTF-8 (Linux names pass through as bytes):
// the output replaces what JSON cannot carry instead of failing, and
// put_name has carried the exact bytes beside.
std::string dump(const json& value, int indent = -1)
{
    return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

}  // namespace

ScanJsonWriter::ScanJsonWriter(std::ostream& out, const std::string& drive) : out_(out)
{
    out_ << "{\n" << kTopIndent << "\"drive\": " << dump(drive) << ",\n" << kTopIndent << "\"categories\": [";
}

void ScanJsonWriter::begin_category()
{
    out_ << (first_category_ ? "\n" : ",\n") << "    {";
    first_category_ = false;
    first_field_ = true;
}

void ScanJsonWriter::open_field(const char* name, const char* indent)
{
    out_ << (first_field_ ? "\n" : ",\n") << indent << dump(json(name)) << ": ";
    first_field_ = false;
}

void ScanJsonWriter::field(const char* name, const json& value)
{
    open_field(name, kFieldIndent);
    OutputText::write_indented(out_, value, kFieldIndent);
}

void ScanJsonWriter::array_field(const char* name, const std::function<void(JsonArrayWriter&)>& fill)
{
    open_field(name, kFieldIndent);
    JsonArrayWriter array(out_, kFieldIndent);
    fill(array);
    array.finish();
}

void ScanJsonWriter::begin_items()
{
    open_field("items", kFieldIndent);
    out_ << '[';
    first_item_ = true;
}

void ScanJsonWriter::item(const ScanItem& item)
{
    // Written by hand, a million times the dump of
    // {"kind", "modified", "path", "path_base64", "size"} would give, at a
    // fraction of the cost of building each object.
    line_.assign(first_item_ ? "\n" : ",\n");
    line_ += kItemIndent;
    line_ += item.folder ? "{\"kind\":\"folder\",\"modified\":" : "{\"kind\":\"file\",\"modified\":";
    const json modified = OutputText::local_time(item.mtime);
    if (modified.is_string())
        OutputText::append_json_string(line_, modified.get_ref<const std::string&>());
    else
        line_ += "null";
    line_ += ",\"path\":";
    if (PrintableText::is_valid_utf8(item.path)) {
        OutputText::append_json_string(line_, item.path);
    } else {
        OutputText::append_json_string(line_, OutputText::readable(item.path));
        line_ += ",\"path_base64\":\"";
        line_ += OutputText::base64(item.path);
        line_ += '"';
    }
    line_ += ",\"size\":";
    line_ += std::to_string(item.size);
    line_ += '}';
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    first_item_ = false;
}

void ScanJsonWriter::end_items()
{
    if (!first_item_)
        out_ << '\n' << kFieldIndent;
    out_ << ']';
}

void ScanJsonWriter::end_category()
{
    out_ << "\n    }";
}

void ScanJsonWriter::end(std::int64_t total_count, double total_mb)
{
    out_ << (first_category_ ? "]" : "\n  ]") << ",\n"
         << kTopIndent << "\"total_count\": " << dump(total_count) << ",\n"
         << kTopIndent << "\"total_mb\": " << dump(total_mb) << "\n}\n";
}

}  // namespace sorvane
