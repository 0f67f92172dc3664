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
#include "document.h"
#include "field_names.h"
#include "iptc_data.h"
#include "xmp_fields.h"

namespace norvane::cli {

// The document a file makes (lib/document.h): its JSON object and CSV row.
using ops::CsvCell;
using ops::FileToJson;
using ops::FindFieldByIimName;
using ops::FindFieldByKey;
using ops::ListCell;
using ops::ListOfCell;
using ops::ShownFile;

enum class ShowFormat { Text, Json, JsonLines, Csv, Fields };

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

// The list separator of the --field lines (CSV's: document.h).
inline constexpr std::string_view kFieldListSeparator = ", ";

} // namespace norvane::cli
