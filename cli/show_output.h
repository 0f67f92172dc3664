// SPDX-License-Identifier: MIT
// The forms in which show prints what it read: text for people, and JSON,
// JSON lines, CSV and single fields for scripts. Each file is printed as
// soon as it is done, so memory does not grow with the number of files.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "checked_output.h"
#include "field_names.h"
#include "iptc_data.h"
#include "xmp_fields.h"

namespace norvane::cli {

using ops::FindFieldByIimName;
using ops::FindFieldByKey;

enum class ShowFormat { Text, Json, JsonLines, Csv, Fields };

// One file as show read it: a failure with its reason, or its record and
// whether the file carries IPTC data at all.
struct ShownFile {
    const std::string& path;
    const std::string& error; // empty when the file was read
    bool iptc = false;
    const CIptcData* record = nullptr;
    const PhotoSources* sources = nullptr; // where each value came from, when the file was read
};

class ShowWriter {
public:
    virtual ~ShowWriter() = default;
    virtual void File(const ShownFile& file) = 0;
    virtual void End() {}
};

struct ShowWriterOptions {
    ShowFormat format = ShowFormat::Text;
    bool severalFiles = false;            // text: each line starts with the file's name
    std::vector<const IptcField*> fields; // Fields: the fields, in the order given
};
std::unique_ptr<ShowWriter> MakeShowWriter(const ShowWriterOptions& options, CheckedOutput& out);

// The object show --json prints for a file.
nlohmann::ordered_json FileToJson(const ShownFile& file);

// The list separator of the --field lines (CSV's: csv_list.h).
inline constexpr std::string_view kFieldListSeparator = ", ";

// One CSV cell, quoted (RFC 4180) when it holds a comma, a quote, a
// semicolon (the list separator), a line break, or a leading or trailing
// space.
std::string CsvCell(std::string_view text);

} // namespace norvane::cli
