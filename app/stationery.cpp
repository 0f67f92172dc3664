// SPDX-License-Identifier: MIT
#include "stationery.h"

#include <nlohmann/json.hpp>

#include "field_checks.h"
#include "text_codec.h"

namespace {

std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return NameOf(path.substr(0, slash));
}

std::string Variable(std::string_view name, const PadPhoto& p, bool& known)
{
    known = true;
    const std::string path = BytesToText(p.path.View());
    if (name == "filename")
        return NameOf(path);
    if (name == "basename") {
        const std::string n = NameOf(path);
        const auto dot = n.find_last_of('.');
        return dot == std::string::npos || dot == 0 ? n : n.substr(0, dot);
    }
    if (name == "folder")
        return FolderName(path);
    if (name == "date")
        return p.facts.date;
    if (name == "time")
        return p.facts.time;
    if (name == "seq")
        return std::to_string(p.seq);
    if (name == "camera")
        return p.facts.camera;
    known = false;
    return std::string();
}

bool Contains(const CStringArray& list, const CString& item)
{
    for (const CString& s : list)
        if (s == item)
            return true;
    return false;
}

} // namespace

bool Pad::AnyChecked() const
{
    for (const PadField& f : text)
        if (f.checked)
            return true;
    for (const PadField& f : lists)
        if (f.checked)
            return true;
    return false;
}

std::string ExpandVariables(std::string_view text, const PadPhoto& photo)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const auto close = text.find('}', i + 1);
        bool known = false;
        const std::string value = close == std::string_view::npos
                                      ? std::string()
                                      : Variable(text.substr(i + 1, close - i - 1), photo, known);
        if (!known) {
            out += '{';
            continue;
        }
        out += value;
        i = close;
    }
    return out;
}

bool ApplyPad(const Pad& pad, const PadPhoto& photo, CIptcData& record)
{
    const CIptcData before = record;
    for (std::size_t i = 0; i < kTextFields.size(); ++i) {
        const PadField& f = pad.text[i];
        if (!f.checked)
            continue;
        CString& value = record.*kTextFields[i].member;
        const CString given(ExpandVariables(f.text, photo));
        switch (f.action) {
        case PadAction::Replace: value = given; break;
        case PadAction::FillEmpty:
            if (value.IsEmpty())
                value = given;
            break;
        case PadAction::Append: value = CString(value.Str() + given.Str()); break;
        case PadAction::Prepend: value = CString(given.Str() + value.Str()); break;
        }
    }
    for (std::size_t i = 0; i < kListFields.size(); ++i) {
        const PadField& f = pad.lists[i];
        if (!f.checked)
            continue;
        CStringArray& list = record.*kListFields[i].member;
        CStringArray given;
        for (const std::string& item : f.items) {
            const CString expanded(ExpandVariables(item, photo));
            if (!expanded.IsEmpty() && !Contains(given, expanded))
                given.Add(expanded);
        }
        CStringArray result;
        switch (f.action) {
        case PadAction::Replace: result = given; break;
        case PadAction::FillEmpty: result = list.GetSize() == 0 ? given : list; break;
        case PadAction::Append:
            result = list;
            for (const CString& item : given)
                if (!Contains(result, item))
                    result.Add(item);
            break;
        case PadAction::Prepend:
            result = given;
            for (const CString& item : list)
                if (!Contains(result, item))
                    result.Add(item);
            break;
        }
        list = result;
    }
    // A date given as {date} (YYYY-MM-DD) is stored as IIM has it.
    std::string date;
    if (NormalizeIimDate(record.m_strDateCreated.View(), date))
        record.m_strDateCreated = date;
    for (const auto& f : kTextFields)
        if (!(before.*f.member == record.*f.member))
            return true;
    for (const auto& f : kListFields)
        if (!(before.*f.member == record.*f.member))
            return true;
    return false;
}

std::string PadToJson(const Pad& pad)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < kTextFields.size(); ++i)
        if (pad.text[i].checked)
            object[kTextFields[i].key] = pad.text[i].text;
    for (std::size_t i = 0; i < kListFields.size(); ++i)
        if (pad.lists[i].checked)
            object[kListFields[i].key] = pad.lists[i].items;
    return nlohmann::ordered_json::array({object}).dump(2) + "\n";
}

bool PadFromJson(std::string_view json, Pad& pad, std::string& error)
{
    const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    const nlohmann::json* object = &j;
    if (j.is_array() && j.size() == 1)
        object = &j.front();
    if (!object->is_object()) {
        error = "not one object of fields";
        return false;
    }
    Pad read;
    for (const auto& [key, value] : object->items()) {
        if (key == "file" || key == "ok" || key == "iptc" || key == "error" || key == "xmp" ||
            value.is_null())
            continue;
        bool found = false;
        for (std::size_t i = 0; i < kTextFields.size() && !found; ++i)
            if (key == kTextFields[i].key) {
                if (!value.is_string()) {
                    error = "\"" + key + "\" must be text";
                    return false;
                }
                read.text[i] = {true, PadAction::Replace, value.get<std::string>(), {}};
                found = true;
            }
        for (std::size_t i = 0; i < kListFields.size() && !found; ++i)
            if (key == kListFields[i].key) {
                if (!value.is_array()) {
                    error = "\"" + key + "\" must be a list of text";
                    return false;
                }
                PadField f{true, PadAction::Replace, {}, {}};
                for (const auto& item : value) {
                    if (!item.is_string()) {
                        error = "\"" + key + "\" must be a list of text";
                        return false;
                    }
                    f.items.push_back(item.get<std::string>());
                }
                read.lists[i] = f;
                found = true;
            }
        if (!found) {
            error = "\"" + key + "\" is no field";
            return false;
        }
    }
    pad = read;
    return true;
}
