// SPDX-License-Identifier: MIT
// A photo's fields as one document: the JSON object `show --json` prints and
// the CSV row `show --csv` prints, which `set --json` and `--csv`, the
// window's templates, the library and the Python module read back. One key
// list (the field table's, behind the keys that say what was read), the
// shape of a text and of a list in each, and the "xmp" and "sources" that a
// read adds.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "field_sources.h"
#include "iptc_data.h"
#include "iptc_fields.h"

namespace norvane::ops {

// The keys that say what was read, not a field's value; and "pad", how
// the window's template gives its fields, which set reads past too.
inline constexpr std::array<std::string_view, 7> kReportKeys = {"file", "ok",      "iptc", "error",
                                                                "xmp",  "sources", "pad"};
bool IsReportKey(std::string_view key);

// Items as one text, as the text output and a text field's sources show
// them: joined by "; ".
std::string JoinedItems(const std::vector<std::string>& items);

// One field's value: a text field's text, a list's items.
struct FieldValue {
    const IptcField* field = nullptr;
    std::string text;
    std::vector<std::string> items;
    bool operator==(const FieldValue&) const = default;
};

// Every row's value in a record, as show prints it.
std::vector<FieldValue> RecordValues(const CIptcData& record);
// What the photo's XMP holds, by the rows it holds, as show's "xmp" gives
// them; none when no packet could be read.
std::optional<std::vector<FieldValue>> XmpValues(const PhotoSources& sources);

// A photo as show read it: a failure with its reason, or its record,
// whether the file carries IPTC data, and where each value came from.
struct ShownFile {
    const std::string& path;
    const std::string& error; // empty when the file was read
    bool iptc = false;
    const CIptcData* record = nullptr;
    const PhotoSources* sources = nullptr; // when the file was read
};

// The object show --json prints: "file", "ok", then "iptc" and every field
// by its key (a text as a string, a list as an array of strings), "xmp"
// and "sources"; or "error".
nlohmann::ordered_json FileToJson(const ShownFile& photo);

// The values as an object, by their fields' keys: a text as a string, a
// list as an array of strings.
nlohmann::ordered_json FieldsToJson(const std::vector<FieldValue>& values);

// The fields an object gives, by their keys, in the table's order: the
// keys that say what was read are read past, a null leaves its field alone.
// False, with the reason, for a key that is no field or a value of the
// wrong shape ("\"keywords\" must be a list of text").
bool FieldsFromJson(const nlohmann::json& object, std::vector<FieldValue>& values, std::string& error);

// show --csv: its header row, and a photo's row, without the line end.
std::string CsvHeader();
std::string CsvRow(const ShownFile& photo);
// One CSV cell, quoted (RFC 4180) when it holds a comma, a quote, a
// semicolon (the list separator), a line break, or a leading or trailing
// space.
std::string CsvCell(std::string_view text);

// A list in one CSV cell. A cell holds the items joined by "; ". On input
// "; " and ", " both part items, since spreadsheet users type either. Items
// that would not come back the same that way (an item holding "; " or ", ",
// an empty item, a cell that would read as the other form) are written as a
// JSON array of strings instead, ["Smith; John", "Bergen"], and a cell that
// is such an array is read as its items.
inline constexpr std::string_view kCsvListSeparator = "; ";
std::string ListCell(const std::vector<std::string>& items);
std::vector<std::string> ListOfCell(std::string_view cell);

} // namespace norvane::ops
