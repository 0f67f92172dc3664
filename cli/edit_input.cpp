// SPDX-License-Identifier: MIT
#include "edit_input.h"

#include <nlohmann/json.hpp>

#include "fail.h"
#include "show_output.h"

namespace norvane::cli {

namespace {

// Keys of show's output that are about the read, or what the XMP packet
// holds, not the fields to set.
bool IsReportKey(std::string_view key)
{
    return key == "ok" || key == "iptc" || key == "error" || key == "xmp" || key == "sources";
}

bool ObjectEdits(const nlohmann::json& j, EditObject& object, std::string* error)
{
    if (!j.is_object())
        return Fail(error, object.where + " is not a JSON object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        if (key == "file") {
            if (!v.is_string())
                return Fail(error, object.where + ": \"file\" must be text");
            object.file = v.get<std::string>();
            continue;
        }
        if (IsReportKey(key))
            continue;
        const auto field = FindFieldByKey(key);
        if (!field)
            return Fail(error, object.where + ": \"" + key + "\" is no field");
        if (v.is_null())
            continue;
        FieldEdit edit{*field, {}, {}};
        if (field->text) {
            if (!v.is_string())
                return Fail(error, object.where + ": \"" + key + "\" must be text or null");
            edit.text = v.get<std::string>();
        } else {
            if (!v.is_array())
                return Fail(error, object.where + ": \"" + key + "\" must be a list of text, or null");
            for (const auto& item : v) {
                if (!item.is_string())
                    return Fail(error, object.where + ": \"" + key + "\" must be a list of text, or null");
                edit.items.push_back(item.get<std::string>());
            }
        }
        object.edits.push_back(std::move(edit));
    }
    const auto ok = j.find("ok");
    if (ok != j.end() && *ok == false)
        object.edits.clear();
    return true;
}

bool SkipSpace(std::istream& in)
{
    while (in && std::isspace(in.peek()))
        in.get();
    return in.peek() != std::char_traits<char>::eof();
}

} // namespace

bool ReadJsonEdits(std::istream& in, std::vector<EditObject>& objects, std::string* error)
{
    std::size_t count = 0;
    while (SkipSpace(in)) {
        nlohmann::json j;
        try {
            in >> j; // one value; what follows is read by the next round
        } catch (const nlohmann::json::exception& e) {
            return Fail(error, std::string("not valid JSON: ") + e.what());
        }
        const bool array = j.is_array();
        const nlohmann::json items = array ? std::move(j) : nlohmann::json::array({std::move(j)});
        for (const auto& item : items) {
            EditObject object;
            object.where = "object " + std::to_string(++count);
            if (!ObjectEdits(item, object, error))
                return false;
            objects.push_back(std::move(object));
        }
    }
    if (in.bad())
        return Fail(error, "the input could not be read whole");
    return true;
}

bool ReadCsvRecord(std::istream& in, std::vector<std::string>& cells, std::string* error)
{
    cells.clear();
    int c = in.get();
    if (c == std::char_traits<char>::eof())
        return false;
    std::string cell;
    bool quoted = false;
    for (;; c = in.get()) {
        if (quoted) {
            if (c == std::char_traits<char>::eof())
                return Fail(error, "a quoted cell does not end");
            if (c == '"') {
                if (in.peek() == '"') {
                    in.get();
                    cell += '"';
                } else {
                    quoted = false;
                }
            } else {
                cell += static_cast<char>(c);
            }
            continue;
        }
        if (c == std::char_traits<char>::eof() || c == '\n' || c == ',') {
            cells.push_back(std::move(cell));
            cell.clear();
            if (c != ',')
                return true;
            continue;
        }
        if (c == '\r' && in.peek() == '\n')
            continue;
        // A quote opens a quoted stretch where a cell starts; elsewhere it
        // is taken as itself, as most readers do.
        if (c == '"' && cell.empty())
            quoted = true;
        else
            cell += static_cast<char>(c);
    }
}

std::vector<std::string> SplitList(std::string_view cell, std::string_view separator)
{
    std::vector<std::string> items;
    if (cell.empty())
        return items;
    for (std::size_t start = 0;;) {
        const std::size_t at = cell.find(separator, start);
        items.emplace_back(cell.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos)
            return items;
        start = at + separator.size();
    }
}

bool ReadCsvEdits(std::istream& in, std::vector<EditObject>& objects, std::string* error)
{
    if (in.peek() == 0xEF) { // a UTF-8 byte order mark, as spreadsheets write
        char bom[3];
        in.read(bom, 3);
        if (std::string_view(bom, 3) != "\xEF\xBB\xBF")
            return Fail(error, "line 1: not CSV text");
    }
    std::vector<std::string> header;
    if (!ReadCsvRecord(in, header, error))
        return error && !error->empty() ? false : Fail(error, "no header row");

    struct Column {
        enum { File, Ok, Ignored, Field } kind;
        FieldRef field;
    };
    std::vector<Column> columns;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string& key = header[i];
        for (std::size_t k = 0; k < i; ++k)
            if (header[k] == key)
                return Fail(error, "line 1: the column \"" + key + "\" is there twice");
        if (key == "file")
            columns.push_back({Column::File, {}});
        else if (key == "ok")
            columns.push_back({Column::Ok, {}});
        else if (IsReportKey(key))
            columns.push_back({Column::Ignored, {}});
        else if (const auto field = FindFieldByKey(key))
            columns.push_back({Column::Field, *field});
        else
            return Fail(error, "line 1: \"" + key + "\" is no field");
    }

    std::vector<std::string> cells;
    for (std::size_t row = 2;; ++row) {
        std::string cellError;
        if (!ReadCsvRecord(in, cells, &cellError)) {
            if (!cellError.empty())
                return Fail(error, "row " + std::to_string(row) + ": " + cellError);
            break;
        }
        if (cells.size() == 1 && cells[0].empty())
            continue; // an empty line
        if (cells.size() != columns.size())
            return Fail(error, "row " + std::to_string(row) + ": " + std::to_string(cells.size()) +
                                   " cells where the header has " + std::to_string(columns.size()));
        EditObject object;
        object.where = "row " + std::to_string(row);
        bool failedRead = false;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Column& col = columns[i];
            switch (col.kind) {
            case Column::File: object.file = cells[i]; break;
            case Column::Ok: failedRead = cells[i] == "false"; break;
            case Column::Ignored: break;
            case Column::Field:
                if (col.field.text)
                    object.edits.push_back({col.field, cells[i], {}});
                else
                    object.edits.push_back({col.field, {}, SplitList(cells[i], kCsvListSeparator)});
                break;
            }
        }
        if (failedRead)
            object.edits.clear();
        objects.push_back(std::move(object));
    }
    if (in.bad())
        return Fail(error, "the input could not be read whole");
    return true;
}

} // namespace norvane::cli
