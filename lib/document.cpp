// SPDX-License-Identifier: MIT
#include "document.h"

#include <algorithm>

#include "field_names.h"
#include "text_codec.h"
#include "xmp_fields.h"

namespace norvane::ops {

namespace {

// Reads a cell that holds a JSON array of strings, the form ListCell falls back to. Gives true
// only when the text parses as an array and each element is a string; `[]` is such an array and
// gives no items.
bool ArrayOfText(std::string_view cell, std::vector<std::string>& items)
{
    if (cell.size() < 2 || cell.front() != '[' || cell.back() != ']')
        return false;
    // The last argument turns parse exceptions off: text that merely stands in brackets, such as
    // `[draft]`, gives a discarded value, which is_array() turns down.
    const auto j = nlohmann::json::parse(cell, nullptr, false);
    if (!j.is_array())
        return false;
    items.clear();
    for (const auto& item : j) {
        if (!item.is_string())
            return false;
        items.push_back(item.get<std::string>());
    }
    return true;
}

} // namespace

bool IsReportKey(std::string_view key)
{
    return std::find(kReportKeys.begin(), kReportKeys.end(), key) != kReportKeys.end();
}

// Flattens what a source holds for a field that is no list, so that it fits one text value: "a"
// and "b" give "a; b", no items an empty string.
std::string JoinedItems(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : "; ") + item;
    return out;
}

// Gives one value for each row of kFields, in table order and with empty ones included. CsvRow
// needs that to keep its cells under the names CsvHeader writes.
std::vector<FieldValue> RecordValues(const CIptcData& record)
{
    std::vector<FieldValue> values;
    values.reserve(kFieldCount);
    for (const IptcField& f : kFields) {
        FieldValue v{&f, {}, {}};
        if (f.IsList())
            v.items = ItemsOf(record, f);
        else
            v.text = TextOf(record, f);
        values.push_back(std::move(v));
    }
    return values;
}

std::optional<std::vector<FieldValue>> XmpValues(const PhotoSources& sources)
{
    // No packet could be read: with 1 packet and 1 unreadable there is no value at all, with 2 and
    // 1 the work goes on. An empty vector says something else, that XMP was read but holds none of
    // the fields.
    if (sources.packets <= sources.unreadable)
        return std::nullopt;
    std::vector<FieldValue> values;
    for (std::size_t row = 0; row < sources.origins.size() && row < kFieldCount; ++row) {
        const FieldOrigin& o = sources.origins[row];
        if (!o.xmpHas)
            continue;
        FieldValue v{&kFields[row], {}, {}};
        if (kFields[row].IsList())
            v.items = o.xmp;
        else
            v.text = JoinedItems(o.xmp);
        values.push_back(std::move(v));
    }
    return values;
}

namespace {

nlohmann::ordered_json JsonOf(const FieldValue& v)
{
    return v.field->IsList() ? nlohmann::ordered_json(v.items) : nlohmann::ordered_json(v.text);
}

} // namespace

nlohmann::ordered_json FieldsToJson(const std::vector<FieldValue>& values)
{
    auto object = nlohmann::ordered_json::object();
    for (const FieldValue& v : values)
        object[v.field->key] = JsonOf(v);
    return object;
}

// The ordered JSON type keeps keys as they are inserted, so the order of the statements here is
// the order of the output. photo.record is dereferenced once the error is ruled out, so a photo
// without an error must carry one.
nlohmann::ordered_json FileToJson(const ShownFile& photo)
{
    auto j = nlohmann::ordered_json::object();
    // A path can be any bytes, while dumping a JSON string that is not UTF-8 throws by default.
    j["file"] = BytesToText(photo.path);
    if (!photo.error.empty()) {
        j["ok"] = false;
        j["error"] = photo.error;
        return j;
    }
    j["ok"] = true;
    j["iptc"] = photo.iptc;
    // A raw file's values come from its sidecar, which is named.
    if (photo.sources && !photo.sources->sidecar.empty())
        j["sidecar"] = photo.sources->sidecar;
    for (const FieldValue& v : RecordValues(*photo.record))
        j[v.field->key] = JsonOf(v);
    if (!photo.sources)
        return j;
    const PhotoSources& s = *photo.sources;
    // "xmp": the mapped fields XMP holds, by the fields' keys and types.
    if (const auto xmp = XmpValues(s))
        j["xmp"] = FieldsToJson(*xmp);
    // "sources": where the sources disagree, the one each shown value came
    // from and what each holds; and the packets not read as they should be.
    auto src = nlohmann::ordered_json::object();
    if (s.packets > 1)
        src["xmpPackets"] = s.packets;
    if (s.unreadable > 0)
        src["xmpUnreadable"] = s.unreadable;
    if (s.lenient > 0)
        src["xmpLenient"] = s.lenient;
    for (std::size_t row = 0; row < s.origins.size() && row < kFieldCount; ++row) {
        const FieldOrigin& o = s.origins[row];
        if (!o.differs)
            continue;
        const bool list = kFields[row].IsList();
        auto field = nlohmann::ordered_json::object();
        field["from"] = SourceName(o.from);
        // Goes by the has flag, not by emptiness: a source that holds an empty value is listed,
        // one without the field is left out.
        const auto add = [&](meta::MwgSource which, bool has, const std::vector<std::string>& v) {
            if (has)
                field[SourceName(which)] =
                    list ? nlohmann::ordered_json(v) : nlohmann::ordered_json(JoinedItems(v));
        };
        add(meta::MwgSource::Iim, o.iimHas, o.iim);
        add(meta::MwgSource::Xmp, o.xmpHas, o.xmp);
        add(meta::MwgSource::Exif, o.exifHas, o.exif);
        src[kFields[row].key] = std::move(field);
    }
    if (!src.empty())
        j["sources"] = std::move(src);
    return j;
}

// A null value counts as a key not given, while "" or [] is passed on as an empty value. The first
// bad key ends the reading with error set; values then holds just what came before it, so use it
// only when the result is true.
bool FieldsFromJson(const nlohmann::json& object, std::vector<FieldValue>& values, std::string& error)
{
    values.clear();
    if (!object.is_object()) {
        error = "not one object of fields";
        return false;
    }
    for (const auto& [key, value] : object.items()) {
        if (IsReportKey(key) || value.is_null())
            continue;
        const IptcField* f = FindFieldByKey(key);
        if (!f) {
            error = "\"" + key + "\" is no field";
            return false;
        }
        FieldValue v{f, {}, {}};
        if (!f->IsList()) {
            if (!value.is_string()) {
                error = "\"" + key + "\" must be text";
                return false;
            }
            v.text = value.get<std::string>();
        } else {
            bool ok = value.is_array();
            for (std::size_t i = 0; ok && i < value.size(); ++i) {
                ok = value[i].is_string();
                if (ok)
                    v.items.push_back(value[i].get<std::string>());
            }
            if (!ok) {
                error = "\"" + key + "\" must be a list of text";
                return false;
            }
        }
        values.push_back(std::move(v));
    }
    // A plain json object iterates its keys alphabetically; comparing the addresses of the kFields
    // rows brings the values back to table order.
    std::stable_sort(values.begin(), values.end(),
                     [](const FieldValue& a, const FieldValue& b) { return a.field < b.field; });
    return true;
}

std::string CsvHeader()
{
    std::string header = "file,ok,iptc";
    for (const IptcField& f : kFields)
        header += std::string(",") + f.key;
    return header + ",error";
}

std::string CsvRow(const ShownFile& photo)
{
    std::string row = CsvCell(BytesToText(photo.path));
    const bool ok = photo.error.empty();
    row += ok ? ",true," : ",false,";
    if (ok)
        row += photo.iptc ? "true" : "false";
    if (ok) {
        for (const FieldValue& v : RecordValues(*photo.record))
            row += "," + CsvCell(v.field->IsList() ? ListCell(v.items) : v.text);
    } else {
        // Keeps a failed row as wide as the header. With 3 fields, `a.jpg,false,` gains three
        // commas and then the error's own, giving `a.jpg,false,,,,,msg`: 7 cells, as in file, ok,
        // iptc, 3 fields and error.
        row += std::string(kFieldCount, ',');
    }
    return row + "," + CsvCell(photo.error);
}

// Quotes a cell only where it must be, and doubles the quotes inside: `say "hi"` becomes `"say
// ""hi"""`. Spaces at either end also call for quotes, so that a reader which trims bare cells
// keeps them.
std::string CsvCell(std::string_view text)
{
    const bool quote = text.find_first_of(",\";\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote)
        return std::string(text);
    std::string s = "\"";
    for (char c : text) {
        if (c == '"')
            s += '"';
        s += c;
    }
    return s + '"';
}

// Splits at whichever of "; " and ", " comes first, unless the cell is a JSON array. The space is
// part of the separator: "a; b, c" gives three items, "a,b" stays one. An empty cell gives no
// items.
std::vector<std::string> ListOfCell(std::string_view cell)
{
    std::vector<std::string> items;
    if (cell.empty() || ArrayOfText(cell, items))
        return items;
    for (std::size_t start = 0;;) {
        const std::size_t semi = cell.find("; ", start), comma = cell.find(", ", start);
        // npos is the largest size_t, so the minimum is the separator that was found, and npos
        // only when neither was.
        const std::size_t at = std::min(semi, comma);
        items.emplace_back(cell.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos)
            return items;
        start = at + 2;
    }
}

// Joins the items, then checks the result by reading it back with ListOfCell; the two must change
// together. The single item "Paris, France" would come back as two, so it is written as `["Paris,
// France"]`; a single empty item would come back as none and becomes `[""]`.
std::string ListCell(const std::vector<std::string>& items)
{
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i)
        joined += (i ? std::string(kCsvListSeparator) : std::string()) + items[i];
    if (ListOfCell(joined) == items)
        return joined;
    return nlohmann::json(items).dump();
}

} // namespace norvane::ops
