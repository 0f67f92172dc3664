// SPDX-License-Identifier: MIT
#include "edit_input.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <streambuf>

#include "ascii_case.h"
#include "document.h"
#include "fail.h"
#include "text_codec.h"

namespace norvane::cli {

namespace {

// The XMP prefixes of exiftool's groups ("XMP-dc") for the namespaces the
// fields map to.
struct XmpGroup {
    const char* group;
    const char* ns;
};
constexpr XmpGroup kXmpGroups[] = {
    {"XMP-dc", kXmpDc},           {"XMP-photoshop", kXmpPhotoshop}, {"XMP-iptcCore", kXmpIptcCore},
    {"XMP-iptcExt", kXmpIptcExt}, {"XMP-xmpRights", kXmpRights},    {"XMP-plus", kXmpPlus},
    {"XMP-xmp", kXmpBasic}};

// A field IIM holds, by the XMP property that holds it too.
const IptcField* FindFieldByXmp(std::string_view name, const char* ns)
{
    // A null ns matches a property of that name in whatever namespace, and the first such field in
    // table order is returned. Fields without a dataset number are passed over here;
    // ResolveInputKey finds those through FindXmpOnlyField.
    for (const IptcField& f : kFields) {
        const XmpProperty& p = f.xmp;
        if (f.dataset != 0 && EqualNoCase(name, p.name) && (!ns || std::string_view(ns) == p.ns))
            return &f;
    }
    return nullptr;
}

// Where invalid UTF-8 stood in a JSON input: each such byte is replaced by
// this noncharacter (U+FFFF) before parsing, so that the key or value that
// held it can be named.
constexpr std::string_view kNotUtf8 = "\xEF\xBF\xBF";

std::string NotUtf8(const std::string& where, const std::string& key)
{
    return where + ": \"" + key + "\" is not UTF-8 text";
}

// The object's edits, its XMP keys' values kept only where no IIM key gave
// the field one.
void Settle(EditObject& object, std::vector<FieldEdit>& xmp)
{
    // The edits kept here count for the values still to come, so when two XMP keys name one field
    // the first of them stands and the later one is dropped without an error.
    for (auto& e : xmp)
        if (std::none_of(object.edits.begin(), object.edits.end(),
                         [&](const FieldEdit& d) { return d.field == e.field; }))
            object.edits.push_back(std::move(e));
}

// Called once per object for the same key in JSON input, so the search keeps a key found in a
// thousand objects to one entry, in the order of first appearance.
void Ignore(EditInput& input, const std::string& key)
{
    if (std::find(input.ignored.begin(), input.ignored.end(), key) == input.ignored.end())
        input.ignored.push_back(key);
}

// A value of exiftool's JSON as text: strings as they are, numbers as
// exiftool printed them (it quotes nothing that looks like a number). The
// reader keeps a number as its source characters, in a binary value, which
// no JSON text makes.
bool JsonText(const nlohmann::ordered_json& v, bool exiftool, std::string& text)
{
    // A false return leaves text as it was, which the caller relies on when it goes on to try the
    // value as an array. Booleans and objects are refused in both kinds of input, numbers in input
    // that is not exiftool's.
    if (v.is_string()) {
        text = v.get<std::string>();
    } else if (exiftool && v.is_binary()) {
        const auto& bytes = v.get_binary();
        text.assign(bytes.begin(), bytes.end());
    } else {
        return false;
    }
    return true;
}

// Turns one parsed object into its edits. Values from keys of kind Field go straight into
// object.edits, those from XMP keys wait in a list of their own until the whole object is seen,
// and the first bad key or value ends the read with an error that begins with object.where.
// input.exiftool must be settled before the call, since it decides which keys and value types
// pass.
bool ObjectEdits(const nlohmann::ordered_json& j, EditInput& input, bool invalidSeen, EditObject& object,
                 std::string* error)
{
    if (!j.is_object())
        return Fail(error, object.where + " is not a JSON object");
    // The marker counts only when MarkInvalidUtf8 has replaced something: in input that was valid
    // throughout, a U+FFFF is a character the text really held.
    auto bad = [&](const std::string& s) { return invalidSeen && s.find(kNotUtf8) != std::string::npos; };
    std::vector<FieldEdit> xmp;
    // Holds the key as it was spelt, for the error message. It is set before the value is looked
    // at, so "file" beside "SourceFile" is refused even when the first of them is "*".
    std::optional<std::string> fileKey;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::ordered_json& v = it.value();
        if (bad(key))
            return Fail(error, object.where + ": a key is not UTF-8 text");
        const InputKey k = ResolveInputKey(key);
        if (k.kind == InputKey::File) {
            if (fileKey)
                return Fail(error, object.where + ": \"" + key + "\" names a second file beside \"" +
                                       *fileKey + "\"");
            fileKey = key;
            if (!v.is_string())
                return Fail(error, object.where + ": \"" + key + "\" must be text");
            if (bad(v.get<std::string>()))
                return Fail(error, NotUtf8(object.where, key));
            if (v.get<std::string>().find('\0') != std::string::npos)
                return Fail(error, object.where + ": \"" + key + "\" holds a NUL byte, which no path holds");
            if (v.get<std::string>() != "*") // exiftool's "every file"
                object.file = v.get<std::string>();
            continue;
        }
        if (k.kind == InputKey::Report)
            continue;
        if (k.kind == InputKey::Unknown) {
            if (!input.exiftool)
                return Fail(error, object.where + ": \"" + key + "\" is no field");
            Ignore(input, key);
            continue;
        }
        // A null makes no edit at all. Since this comes before the check for a second value, a
        // null neither collides with another key of the same field nor keeps an XMP value from
        // being used.
        if (v.is_null())
            continue;
        FieldEdit edit{k.field, {}, {}};
        if (!k.field->IsList()) {
            if (!JsonText(v, input.exiftool, edit.text)) {
                // exiftool prints an XMP array (a creator) as a list.
                if (!(input.exiftool && v.is_array()))
                    return Fail(error, object.where + ": \"" + key + "\" must be text or null");
                // The items are joined into one text: ["A. Berg", "B. Dahl"] becomes "A. Berg, B.
                // Dahl". The separator depends on the text so far, so empty items at the front
                // leave no stray comma, and an empty array gives empty text.
                for (const auto& item : v) {
                    std::string t;
                    if (!JsonText(item, true, t))
                        return Fail(error, object.where + ": \"" + key + "\" must be text or null");
                    edit.text += (edit.text.empty() ? "" : ", ") + t;
                }
            }
            if (bad(edit.text))
                return Fail(error, NotUtf8(object.where, key));
        } else {
            std::string one;
            // A lone string or number becomes one item whole, with no splitting at "; " as a CSV
            // cell gets; "Bergen; Oslo" stays a single item here.
            if (input.exiftool && JsonText(v, true, one)) {
                edit.items.push_back(one); // exiftool's single item stands alone
            } else {
                if (!v.is_array())
                    return Fail(error, object.where + ": \"" + key + "\" must be a list of text, or null");
                for (const auto& item : v) {
                    std::string t;
                    if (!JsonText(item, input.exiftool, t))
                        return Fail(error,
                                    object.where + ": \"" + key + "\" must be a list of text, or null");
                    edit.items.push_back(std::move(t));
                }
            }
            for (const auto& item : edit.items)
                if (bad(item))
                    return Fail(error, NotUtf8(object.where, key));
        }
        // Measured after conversion, so a joined exiftool array counts as the one text it became,
        // while in a list the limit holds for every item by itself and not for their sum.
        const bool tooLong = edit.text.size() > kMaxCellBytes ||
                             std::any_of(edit.items.begin(), edit.items.end(),
                                         [](const std::string& t) { return t.size() > kMaxCellBytes; });
        if (tooLong)
            return Fail(error, object.where + ": \"" + key + "\" is longer than " +
                                   std::to_string(kMaxCellBytes) + " bytes, more than any field holds");
        // Set aside instead of compared now, because the key it must give way to may come later in
        // the object.
        if (k.kind == InputKey::Xmp) {
            xmp.push_back(std::move(edit));
            continue;
        }
        // JsonReader has already refused the same key twice, so what is caught here is one field
        // under two spellings, such as its own key and its IPTC: name.
        if (std::any_of(object.edits.begin(), object.edits.end(),
                        [&](const FieldEdit& e) { return e.field == edit.field; }))
            return Fail(error,
                        object.where + ": \"" + key + "\" gives " + edit.field->key + " a second value");
        object.edits.push_back(std::move(edit));
    }
    Settle(object, xmp);
    // Looked at after the loop, so a bad key or value is an error even in an object marked false,
    // and after Settle, which would otherwise add the XMP values to the emptied list. The object
    // itself stays in the input, with its file and no edits. The text "false" does not count here,
    // just the JSON literal.
    const auto ok = j.find("ok");
    if (ok != j.end() && *ok == false)
        object.edits.clear();
    return true;
}

// The input with every byte that is not part of valid UTF-8 replaced by
// kNotUtf8; true when there was one.
bool MarkInvalidUtf8(std::string& text)
{
    if (IsValidUtf8(text))
        return false;
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length the sequence claims: 0xC3 >> 5 is 6, so two bytes; 0xE2
        // >> 4 is 14, so three; 0xF0 >> 3 is 30, so four. A continuation byte or 0xFF gives 0.
        // IsValidUtf8 then judges the whole sequence, since a good lead byte proves nothing about
        // what follows it.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n > 0 && i + n <= text.size() && IsValidUtf8(std::string_view(text).substr(i, n))) {
            out.append(text, i, n);
            i += n;
        } else {
            out += kNotUtf8;
            // One byte is passed, not the length claimed, so that a good character after a cut-off
            // one survives: E2 82 41 becomes two markers and then "A".
            ++i;
        }
    }
    text = std::move(out);
    return true;
}

// Builds one JSON value as nlohmann's own reader does, but keeps each
// number as the characters that spell it (a binary value; an integer's are
// its digits, which JSON spells one way only) and refuses a key
// given twice in one object, naming the object as the edits do.
class JsonReader {
public:
    using Json = nlohmann::ordered_json;

    explicit JsonReader(std::size_t& items) : m_items(items) {}

    bool null() { return Value(nullptr); }
    bool boolean(bool b) { return Value(b); }
    // Only a number spelt with a minus comes here: zero so is "-0".
    bool number_integer(Json::number_integer_t v) { return Number(v == 0 ? "-0" : std::to_string(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Number(std::to_string(v)); }
    // Takes the source text and not the parsed double, so 1.50 stays "1.50". An integer too large
    // for 64 bits arrives here as well and keeps all its digits.
    bool number_float(Json::number_float_t, const std::string& s) { return Number(s); }
    bool string(std::string& s) { return Value(std::move(s)); }
    bool binary(Json::binary_t& b) { return Value(Json::binary(std::move(b))); }
    bool start_object(std::size_t)
    {
        // Each object at the top, or in the top's array, is one of the input.
        if (m_stack.empty() || (m_stack.size() == 1 && m_stack.back()->is_array()))
            ++m_items;
        return Open(Json::object());
    }
    // The parser calls this before it reads the value, with the enclosing object on top of the
    // stack. Returning false stops the parse without a call to parse_error, so the message set
    // here is the one Error() gives. The check holds at every depth, not just for the keys of an
    // input object.
    bool key(std::string& k)
    {
        if (m_stack.back()->contains(k)) {
            m_error = "object " + std::to_string(m_items) + ": the key \"" + k + "\" is there twice";
            return false;
        }
        m_key = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        m_error = std::string("not valid JSON: ") + e.what();
        return false;
    }

    Json& Root() { return m_root; }
    const std::string& Error() const { return m_error; }

private:
    bool Number(const std::string& s)
    {
        return Value(Json::binary(std::vector<std::uint8_t>(s.begin(), s.end())));
    }
    // Stores a value where the parse stands (the root, the end of an array, or the slot of the
    // last key) and returns its address there, which Open pushes on the stack. An inner object's
    // keys overwrite m_key, which does no harm: in {"a": {"b": "x"}} the slot "a" is taken before
    // "b" is read.
    Json* Put(Json&& v)
    {
        if (m_stack.empty()) {
            m_root = std::move(v);
            return &m_root;
        }
        Json& into = *m_stack.back();
        if (into.is_array()) {
            into.push_back(std::move(v));
            return &into.back();
        }
        Json& slot = into[m_key];
        slot = std::move(v);
        return &slot;
    }
    bool Value(Json&& v)
    {
        Put(std::move(v));
        return true;
    }
    bool Open(Json&& v)
    {
        m_stack.push_back(Put(std::move(v)));
        return true;
    }
    bool Close()
    {
        m_stack.pop_back();
        return true;
    }

    // The caller's counter, which outlives the reader: with one reader for each JSON value, the
    // object on the second line is still named object 2.
    std::size_t& m_items;
    Json m_root;
    // The containers still open, outermost first, as pointers into m_root. A container grows only
    // while it is on top, when no pointer to one of its elements is left on the stack, so a
    // reallocation leaves none dangling.
    std::vector<Json*> m_stack;
    std::string m_key;
    std::string m_error;
};

// A stream over bytes already read, without a copy of them.
class ViewBuffer : public std::streambuf {
public:
    // The whole string is the read area, and the inherited underflow reports the end once it is
    // used up. The string must outlive the buffer and stay unchanged while it is read.
    explicit ViewBuffer(std::string& bytes) { setg(bytes.data(), bytes.data(), bytes.data() + bytes.size()); }
};

// The whole input, or false with *error set past kMaxInputBytes: an input
// that never ends (a pipe, /dev/zero) is refused at that size.
bool ReadBounded(std::istream& in, std::string& text, std::string* error)
{
    text.clear();
    char chunk[1 << 16];
    // The last, short read sets failbit yet still delivers bytes, so gcount() keeps the loop going
    // for it: 70000 bytes come as 65536 and then 4464. Testing the stream alone would lose the
    // tail.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        const auto n = static_cast<std::size_t>(in.gcount());
        // Checked before the append, so text never grows past the limit; an input of exactly
        // kMaxInputBytes passes.
        if (text.size() + n > kMaxInputBytes)
            return Fail(error, "the input is longer than " + std::to_string(kMaxInputBytes >> 20) +
                                   " MiB, the most an input may be");
        text.append(chunk, n);
        if (in.eof())
            break;
    }
    // A read error ends the loop just as the end of input does. Without this test the part read so
    // far would be taken for the whole.
    if (in.bad())
        return Fail(error, "the input could not be read whole");
    return true;
}

} // namespace

// Names what a JSON key or CSV column stands for. The kind matters as much as the field: a second
// value of kind Field is an error, while one of kind Xmp gives way to a Field value. Group names
// match without regard to case, "file" and "SourceFile" only as spelt here.
InputKey ResolveInputKey(std::string_view key)
{
    // exiftool puts a # after a tag whose value it prints unconverted; the tag is the same one.
    if (!key.empty() && key.back() == '#')
        key.remove_suffix(1);
    if (key == "file" || key == "SourceFile")
        return {InputKey::File, {}};
    if (ops::IsReportKey(key))
        return {InputKey::Report, {}};
    const std::size_t colon = key.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view group = key.substr(0, colon), name = key.substr(colon + 1);
        if (EqualNoCase(group, "IPTC")) {
            if (const auto f = FindFieldByIimName(name))
                return {InputKey::Field, f};
        } else if (EqualNoCase(group, "XMP")) {
            // A field found here has no IIM value to give way to, so it counts as Field and not as
            // Xmp.
            if (const auto f = ops::FindXmpOnlyField(name))
                return {InputKey::Field, f};
            if (const auto f = FindFieldByXmp(name, nullptr))
                return {InputKey::Xmp, f};
        } else {
            for (const auto& g : kXmpGroups)
                if (EqualNoCase(group, g.group)) {
                    if (const auto f = ops::FindXmpOnlyField(name, g.group))
                        return {InputKey::Field, f};
                    if (const auto f = FindFieldByXmp(name, g.ns))
                        return {InputKey::Xmp, f};
                }
        }
        // A key with a group never falls through to the bare names below, so a tag of some other
        // group, such as EXIF:City, is not taken for the field that shares its name.
        return {};
    }
    // The order settles names that fit more than once: the field's own key wins, then the IIM
    // name, and the XMP property that merely mirrors an IIM field comes last.
    if (const auto f = FindFieldByKey(key))
        return {InputKey::Field, f};
    if (const auto f = FindFieldByIimName(key))
        return {InputKey::Field, f};
    if (const auto f = ops::FindXmpOnlyField(key))
        return {InputKey::Field, f};
    if (const auto f = FindFieldByXmp(key, nullptr))
        return {InputKey::Xmp, f};
    return {};
}

bool ReadJsonEdits(std::istream& in, EditInput& input, std::string* error)
{
    std::string text;
    if (!ReadBounded(in, text, error))
        return false;
    const bool invalid = MarkInvalidUtf8(text);
    // One value after another (JSON lines, or one array): all of them first,
    // since a "SourceFile" anywhere makes it exiftool's.
    std::vector<nlohmann::ordered_json> values;
    ViewBuffer buffer(text);
    std::istream all(&buffer);
    std::size_t objects = 0;
    for (;;) {
        // Without this the newline that ends the input would start one more round, and the parser
        // would find no value there. Input of nothing but white space is no error and gives no
        // objects.
        while (all && std::isspace(all.peek()))
            all.get();
        if (all.peek() == std::char_traits<char>::eof())
            break;
        JsonReader reader(objects);
        // One value; what follows is read by the next round.
        if (!nlohmann::ordered_json::sax_parse(all, &reader, nlohmann::ordered_json::input_format_t::json,
                                               false))
            return Fail(error, reader.Error());
        values.push_back(std::move(reader.Root()));
    }
    // Pointers into values, taken once it has stopped growing, since a push_back could move its
    // elements. One level of array is opened; an array inside it becomes an item, which
    // ObjectEdits refuses.
    std::vector<const nlohmann::ordered_json*> items;
    for (const auto& v : values) {
        if (v.is_array())
            for (const auto& item : v)
                items.push_back(&item);
        else
            items.push_back(&v);
    }
    input.exiftool = std::any_of(items.begin(), items.end(), [](const nlohmann::ordered_json* j) {
        return j->is_object() && j->contains("SourceFile");
    });
    std::size_t count = 0;
    for (const nlohmann::ordered_json* item : items) {
        EditObject object;
        object.where = "object " + std::to_string(++count);
        // On failure input.objects still holds the objects before the bad one, so a caller must
        // not use input after a false return.
        if (!ObjectEdits(*item, input, invalid, object, error))
            return false;
        input.objects.push_back(std::move(object));
    }
    return true;
}

// Reads one record, which may span several lines when a quoted cell holds a line break. False
// means either the end of input or a broken record, and only the text in *error tells them apart,
// so it should be empty before the call.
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
                // Inside quotes a doubled quote stands for one, and a single one closes the
                // stretch: "a ""b""" reads as a "b". Commas and line breaks before the closing
                // quote belong to the cell.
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
        // The end of input closes a record just as a newline does, so a last line without one is
        // kept. A comma always opens another cell: "a,b," has three, the last one empty.
        if (c == std::char_traits<char>::eof() || c == '\n' || c == ',') {
            cells.push_back(std::move(cell));
            cell.clear();
            if (c != ',')
                return true;
            continue;
        }
        // Drops the CR of a CRLF line end; the next round meets the newline. A CR that stands
        // alone is kept as text.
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

bool ReadCsvEdits(std::istream& source, EditInput& input, std::string* error)
{
    std::string text;
    if (!ReadBounded(source, text, error))
        return false;
    ViewBuffer buffer(text);
    std::istream in(&buffer);
    // Left in place, the mark would become part of the first column's name, and that name would
    // then match no key.
    if (in.peek() == 0xEF) { // a UTF-8 byte order mark, as spreadsheets write
        char bom[3];
        in.read(bom, 3);
        if (std::string_view(bom, 3) != "\xEF\xBB\xBF")
            return Fail(error, "line 1: not CSV text");
    }
    std::vector<std::string> header;
    // A false return with text in *error is a broken header record, whose message is kept; one
    // without is an empty input.
    if (!ReadCsvRecord(in, header, error))
        return error && !error->empty() ? false : Fail(error, "no header row");
    // Decided from the whole header before the columns are resolved, because an unknown column
    // left of SourceFile must already be ignored and not refused.
    input.exiftool = std::find(header.begin(), header.end(), "SourceFile") != header.end();

    struct Column {
        enum { File, Ok, Ignored, Field, Xmp } kind;
        const IptcField* field = nullptr;
    };
    std::vector<Column> columns;
    // Each pass that does not fail pushes exactly one Column, so columns, header and the cells of
    // a row share one index.
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string& key = header[i];
        if (!IsValidUtf8(key))
            return Fail(error, "line 1: column " + std::to_string(i + 1) + " is not UTF-8 text");
        for (std::size_t k = 0; k < i; ++k)
            if (header[k] == key)
                return Fail(error, "line 1: the column \"" + key + "\" is there twice");
        const InputKey k = ResolveInputKey(key);
        switch (k.kind) {
        case InputKey::File:
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (columns[c].kind == Column::File)
                    return Fail(error,
                                "line 1: \"" + key + "\" names a second file beside \"" + header[c] + "\"");
            columns.push_back({Column::File, {}});
            break;
        case InputKey::Report: columns.push_back({key == "ok" ? Column::Ok : Column::Ignored, {}}); break;
        case InputKey::Field:
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (columns[c].kind == Column::Field && columns[c].field == k.field)
                    return Fail(error, "line 1: \"" + key + "\" gives " + k.field->key + " a second column");
            columns.push_back({Column::Field, k.field});
            break;
        // Two XMP columns may name one field: Settle keeps the first that gave a value in a row,
        // and in exiftool's input an empty cell gives none.
        case InputKey::Xmp: columns.push_back({Column::Xmp, k.field}); break;
        case InputKey::Unknown:
            if (!input.exiftool)
                return Fail(error, "line 1: \"" + key + "\" is no field");
            Ignore(input, key);
            columns.push_back({Column::Ignored, {}});
            break;
        }
    }

    std::vector<std::string> cells;
    // Counts records from 2, as the header is the first. Empty lines are counted, but a quoted
    // cell with line breaks in it adds nothing, so the number can be lower than the line an editor
    // shows.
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
        std::vector<FieldEdit> xmp;
        bool failedRead = false;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Column& col = columns[i];
            // Skipped before the UTF-8 check, so bytes in a column that is not used cannot stop
            // the import.
            if (col.kind == Column::Ignored)
                continue;
            if (!IsValidUtf8(cells[i]))
                return Fail(error, NotUtf8(object.where, header[i]));
            switch (col.kind) {
            case Column::File:
                if (cells[i].find('\0') != std::string::npos)
                    return Fail(error, object.where + ": \"" + header[i] +
                                           "\" holds a NUL byte, which no path holds");
                if (cells[i] != "*") // exiftool's "every file"
                    object.file = cells[i];
                break;
            // Just noted here, since the column may stand left of the fields it cancels.
            case Column::Ok: failedRead = cells[i] == "false"; break;
            case Column::Ignored: break;
            case Column::Field:
            case Column::Xmp: {
                // In other CSV input an empty cell does make an edit, with empty text or, for a
                // list, no items.
                if (input.exiftool && cells[i].empty())
                    break; // exiftool's import leaves such a tag alone
                // The limit is on the whole cell, before a list is split, where JSON input
                // measures item by item.
                if (cells[i].size() > kMaxCellBytes)
                    return Fail(error, object.where + ": \"" + header[i] + "\" is longer than " +
                                           std::to_string(kMaxCellBytes) +
                                           " bytes, more than any field holds");
                FieldEdit e{col.field, {}, {}};
                if (!col.field->IsList())
                    e.text = cells[i];
                else
                    e.items = ListOfCell(cells[i]);
                (col.kind == Column::Xmp ? xmp : object.edits).push_back(std::move(e));
                break;
            }
            }
        }
        Settle(object, xmp);
        // Must follow Settle: cleared first, the list would be filled again from the XMP columns.
        if (failedRead)
            object.edits.clear();
        input.objects.push_back(std::move(object));
    }
    return true;
}

} // namespace norvane::cli
