// SPDX-License-Identifier: MIT
#include "stationery.h"

#include <nlohmann/json.hpp>

#include "document.h"
#include "field_checks.h"
#include "text_codec.h"
#include "vocabularies.h"

namespace {

// The part behind the last slash: "shots/a.jpg" gives "a.jpg". A path without a slash comes back
// whole, and one that ends in a slash gives an empty name.
std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts the path at its last slash and takes the last part of what is left: "/photos/fog/a.jpg"
// gives "fog". A bare file name gives ".", and a file directly under the root gives an empty
// string.
std::string FolderName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return NameOf(path.substr(0, slash));
}

// The value of one variable. known tells a variable with nothing to give, such as {camera} without
// a model, from a name that is none: both return an empty string, but ExpandVariables drops the
// first and leaves the second as written.
std::string Variable(std::string_view name, const PadPhoto& p, bool& known)
{
    known = true;
    const std::string path = BytesToText(p.path.View());
    if (name == "filename")
        return NameOf(path);
    if (name == "basename") {
        const std::string n = NameOf(path);
        // Only the last dot starts the extension, so "a.b.jpg" gives "a.b". A name whose only dot
        // comes first, such as ".jpg", is kept whole rather than cut to nothing.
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
    for (const PadField& f : fields)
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
        // Tested before a closing brace is looked for, so "{{seq}" comes out as "{seq}" and is not
        // expanded.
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
        // Only the brace is copied here, and the scan goes on right behind it, so a variable
        // further in still expands: with seq 1, "{x {seq}}" gives "{x 1}". A brace that is never
        // closed ends here too.
        if (!known) {
            out += '{';
            continue;
        }
        out += value;
        // Moves on to the closing brace, so the inserted value is not scanned again: braces in a
        // file name stay as they are.
        i = close;
    }
    return out;
}

namespace {

// Expands the pad's text for this photo, then combines it with the value in place. Replace takes
// an empty text as well, which clears the field.
void ApplyToText(const PadField& f, const PadPhoto& photo, CString& value)
{
    const CString given(ExpandVariables(f.text, photo));
    switch (f.action) {
    case PadAction::Replace: value = given; break;
    case PadAction::FillEmpty:
        if (value.IsEmpty())
            value = given;
        break;
    case PadAction::Append:
        // The separator goes in only between two texts that are both there: "Fog" with " - " and
        // "Harbour" gives "Fog - Harbour", while an empty value gives just "Harbour".
        value = CString(value.Str() + (value.IsEmpty() || given.IsEmpty() ? "" : f.separator) + given.Str());
        break;
    case PadAction::Prepend:
        value = CString(given.Str() + (value.IsEmpty() || given.IsEmpty() ? "" : f.separator) + value.Str());
        break;
    }
}

void ApplyToList(const PadField& f, const PadPhoto& photo, CStringArray& list)
{
    // Duplicates are dropped after expansion, because two different items can expand to the same
    // text. Items that expand to nothing are left out.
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
        // The pad's items lead, and one the photo already had moves to the front: [b] put before
        // [a, b] gives [b, a].
        result = given;
        for (const CString& item : list)
            if (!Contains(result, item))
                result.Add(item);
        break;
    }
    list = result;
}

} // namespace

bool ApplyPad(const Pad& pad, const PadPhoto& photo, CIptcData& record)
{
    // A whole copy, so that the answer rests on the values at the end: a Replace with what the
    // photo already had does not count as a change.
    const CIptcData before = record;
    for (std::size_t row = 0; row < kFieldCount; ++row) {
        const PadField& f = pad.fields[row];
        if (!f.checked)
            continue;
        if (kFields[row].IsList()) {
            ApplyToList(f, photo, record.Items(row));
            continue;
        }
        CString& value = record.Text(row);
        ApplyToText(f, photo, value);
        // A vocabulary's term given by its code is stored as its URI.
        if (const Vocabulary* v = VocabularyOf(kFields[row].values))
            if (const VocabularyTerm* t = v->Find(value.View()))
                value = CString(v->Uri(*t));
    }
    // A date given as {date} (YYYY-MM-DD) is stored as IIM has it.
    std::string date;
    // Looks at the record's date whether or not the pad gave one. When it cannot be normalized,
    // the value stays as it is.
    if (NormalizeIimDate(record.m_strDateCreated.View(), date))
        record.m_strDateCreated = date;
    return !(before == record);
}

namespace {

// Shared by PadToJson and TakeHowGiven's caller. It must not equal a field's key, or writing it
// would overwrite that field's value in the template.
constexpr const char* kPadKey = "pad";

// How the pad gives a checked field, for the template's "pad" key.
nlohmann::ordered_json HowGiven(const PadField& f)
{
    // The enum's value is the index into kPadActionNames, so the two must keep the same order.
    // TakeHowGiven turns the index back the same way.
    nlohmann::ordered_json how = {{"action", kPadActionNames[static_cast<std::size_t>(f.action)]}};
    if (!f.separator.empty())
        how["separator"] = f.separator;
    return how;
}

// Takes the action and separator of each field "pad" names; false, with the
// reason, when one is no field's or names no action.
bool TakeHowGiven(const nlohmann::json& how, Pad& pad, std::string& error)
{
    if (!how.is_object()) {
        error = "\"pad\" must be an object of fields";
        return false;
    }
    for (const auto& [key, given] : how.items()) {
        PadField* f = nullptr;
        for (std::size_t row = 0; row < kFieldCount && f == nullptr; ++row)
            f = key == kFields[row].key ? &pad.fields[row] : nullptr;
        if (f == nullptr) {
            error = "\"pad\": \"" + key + "\" is no field";
            return false;
        }
        // Checked with contains first, because reading a missing key of a const JSON object is
        // undefined. A null pointer then falls through to the "no action" error.
        const nlohmann::json* action =
            given.is_object() && given.contains("action") ? &given["action"] : nullptr;
        bool known = false;
        for (std::size_t a = 0; action != nullptr && action->is_string() && a < kPadActionNames.size(); ++a)
            if (action->get<std::string>() == kPadActionNames[a]) {
                f->action = static_cast<PadAction>(a);
                known = true;
            }
        if (!known) {
            error = "\"pad\": \"" + key + "\" has no action of the pad's";
            return false;
        }
        // given is surely an object here, as an action was found in it. The separator may be
        // missing, since HowGiven leaves out an empty one.
        if (given.contains("separator")) {
            if (!given["separator"].is_string()) {
                error = "\"pad\": \"" + key + "\" has a separator that is no text";
                return false;
            }
            f->separator = given["separator"].get<std::string>();
        }
    }
    return true;
}

} // namespace

std::string PadToJson(const Pad& pad)
{
    std::vector<norvane::ops::FieldValue> values;
    nlohmann::ordered_json how = nlohmann::ordered_json::object();
    for (std::size_t row = 0; row < kFieldCount; ++row)
        if (const PadField& f = pad.fields[row]; f.checked) {
            values.push_back({&kFields[row], f.text, f.items});
            how[kFields[row].key] = HowGiven(f);
        }
    nlohmann::ordered_json object = norvane::ops::FieldsToJson(values);
    if (!how.empty())
        object[kPadKey] = how;
    return nlohmann::ordered_json::array({object}).dump(2) + "\n";
}

bool PadFromJson(std::string_view json, Pad& pad, std::string& error)
{
    // With exceptions switched off, text that is no JSON gives a discarded value instead of a
    // throw.
    const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    // One object, or an array of one, as show --json prints it.
    const nlohmann::json& object = j.is_array() && j.size() == 1 ? j.front() : j;
    std::vector<norvane::ops::FieldValue> values;
    if (!norvane::ops::FieldsFromJson(object, values, error))
        return false;
    Pad read;
    // Each field with a value starts as checked and Replace, lists too, although Pad's constructor
    // gives those Append. Only then may "pad" change the action, so this must come before
    // TakeHowGiven.
    for (const auto& v : values)
        read.fields[RowOf(*v.field)] = {true, PadAction::Replace, v.text, v.items};
    if (const auto how = object.find(kPadKey); how != object.end() && !TakeHowGiven(*how, read, error))
        return false;
    // The caller's pad is set only once everything has been read; a failure halfway leaves it
    // untouched.
    pad = read;
    return true;
}
