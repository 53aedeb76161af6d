#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace sorvane {

class JsonArrayWriter;  // JsonArrayWriter.h
struct ScanItem;

// The JSON of `sorvane-cli scan`, written while the scan runs: each item
// reaches the output as the scan finds it, so that a scan of a million items
// holds none of them. Each category's fields known before its scan (key,
// name, drives) come first, then its items, one line each, then what the
// scan measured; the document is whole once end() has been written.
class ScanJsonWriter {
public:
    ScanJsonWriter(std::ostream& out, const std::string& drive);

    void begin_category();
    // One field of the current category; a value of several lines is
    // indented to its place.
    void field(const char* name, const nlohmann::json& value);
    // A field whose value is an array that `fill` writes element by element
    // (the same text as field() with the whole array).
    void array_field(const char* name, const std::function<void(JsonArrayWriter&)>& fill);
    void begin_items();
    void item(const ScanItem& item);
    void end_items();
    void end_category();
    void end(std::int64_t total_count, double total_mb);

private:
    void open_field(const char* name, const char* indent);

    std::ostream& out_;
    bool first_category_ = true;
    bool first_field_ = true;
    bool first_item_ = true;
    std::string line_;  // one item's line, reused
};

}  // namespace sorvane
