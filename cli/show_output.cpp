// SPDX-License-Identifier: MIT
#include "show_output.h"

#include "csv_list.h"
#include "photo_read.h"
#include "text_codec.h"

namespace norvane::cli {

namespace {

std::string Text(const CString& value)
{
    return BytesToText(value.View());
}

std::string Joined(const CStringArray& list, std::string_view separator)
{
    std::string s;
    bool first = true;
    for (const auto& item : list) {
        if (!first)
            s += separator;
        s += Text(item);
        first = false;
    }
    return s;
}

// A value on one line: a line break shows as \n (and \r), and with tab as
// column separator a tab as \t.
std::string OneLine(std::string_view text, bool tabs)
{
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            s += "\\n";
        else if (c == '\r')
            s += "\\r";
        else if (c == '\t' && tabs)
            s += "\\t";
        else
            s += c;
    }
    return s;
}

class TextWriter : public ShowWriter {
public:
    TextWriter(CheckedOutput& out, bool several) : m_out(out), m_several(several) {}

    void File(const ShownFile& f) override
    {
        if (!f.error.empty())
            return; // on standard error already
        const std::string name = BytesToText(f.path);
        if (m_several) {
            m_prefix = OneLine(name, false) + ": ";
        } else {
            if (!m_first)
                m_out.Put('\n');
            m_out.Write("File: " + name + "\n");
        }
        m_first = false;
        if (!f.iptc) {
            Line("(no IPTC data)");
        } else {
            for (const auto& t : kTextFields)
                Line(std::string(t.label) + ": " + Text(f.record->*t.member));
            for (const auto& l : kListFields) {
                const CStringArray& list = f.record->*l.member;
                Line(std::string(l.label) + ":" + (list.IsEmpty() ? "" : " ") + Joined(list, "; "));
            }
        }
        if (f.xmp)
            XmpLines(*f.xmp, *f.record);
        m_out.Flush();
    }

private:
    // The XMP values that say something else than the IIM ones.
    void XmpLines(const XmpFields& xmp, const CIptcData& record)
    {
        if (xmp.hasPacket && !xmp.readable) {
            Line("XMP: the packet cannot be read");
            return;
        }
        for (const XmpDifference& d : XmpDiffering(xmp, record))
            Line(std::string("XMP ") + d.label + ": " + ops::XmpShownText(*d.xmp));
    }

    void Line(const std::string& text)
    {
        m_out.Write(m_prefix);
        m_out.Write(OneLine(text, false));
        m_out.Put('\n');
    }

    CheckedOutput& m_out;
    bool m_several;
    bool m_first = true;
    std::string m_prefix;
};

class JsonArrayWriter : public ShowWriter {
public:
    explicit JsonArrayWriter(CheckedOutput& out) : m_out(out) {}

    // Each object is printed as it would stand inside the whole array
    // printed with an indent of 2: its lines indented by two more spaces.
    // JSON strings hold no raw line break, so every '\n' starts a line.
    void File(const ShownFile& f) override
    {
        const std::string object = FileToJson(f).dump(2);
        m_out.Write(m_count == 0 ? "[\n  " : ",\n  ");
        std::size_t start = 0;
        for (std::size_t nl; (nl = object.find('\n', start)) != std::string::npos; start = nl + 1) {
            m_out.Write(std::string_view(object).substr(start, nl + 1 - start));
            m_out.Write("  ");
        }
        m_out.Write(std::string_view(object).substr(start));
        ++m_count;
        m_out.Flush();
    }
    void End() override { m_out.Write(m_count == 0 ? "[]\n" : "\n]\n"); }

private:
    CheckedOutput& m_out;
    std::size_t m_count = 0;
};

class JsonLinesWriter : public ShowWriter {
public:
    explicit JsonLinesWriter(CheckedOutput& out) : m_out(out) {}
    void File(const ShownFile& f) override
    {
        m_out.Write(FileToJson(f).dump());
        m_out.Put('\n');
        m_out.Flush();
    }

private:
    CheckedOutput& m_out;
};

class CsvWriter : public ShowWriter {
public:
    explicit CsvWriter(CheckedOutput& out) : m_out(out)
    {
        std::string header = "file,ok,iptc";
        for (const auto& f : AllFields())
            header += std::string(",") + f.Key();
        m_out.Write(header + ",error\r\n");
    }
    void File(const ShownFile& f) override
    {
        std::string row = CsvCell(BytesToText(f.path));
        const bool ok = f.error.empty();
        row += ok ? ",true," : ",false,";
        if (ok)
            row += f.iptc ? "true" : "false";
        for (const auto& field : AllFields()) {
            row += ',';
            if (!ok)
                continue;
            if (field.text) {
                row += CsvCell(Text(f.record->*field.text->member));
            } else {
                std::vector<std::string> items;
                for (const auto& item : f.record->*field.list->member)
                    items.push_back(Text(item));
                row += CsvCell(ListCell(items));
            }
        }
        row += ',';
        row += CsvCell(f.error);
        m_out.Write(row + "\r\n");
        m_out.Flush();
    }

private:
    CheckedOutput& m_out;
};

class FieldsWriter : public ShowWriter {
public:
    FieldsWriter(CheckedOutput& out, std::vector<FieldRef> fields) : m_out(out), m_fields(std::move(fields))
    {
    }
    void File(const ShownFile& f) override
    {
        if (!f.error.empty())
            return;
        std::string line = OneLine(BytesToText(f.path), true);
        for (const auto& field : m_fields) {
            line += '\t';
            line += OneLine(field.text ? Text(f.record->*field.text->member)
                                       : Joined(f.record->*field.list->member, kFieldListSeparator),
                            true);
        }
        m_out.Write(line + "\n");
        m_out.Flush();
    }

private:
    CheckedOutput& m_out;
    std::vector<FieldRef> m_fields;
};

} // namespace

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

nlohmann::ordered_json FileToJson(const ShownFile& f)
{
    auto j = nlohmann::ordered_json::object();
    j["file"] = BytesToText(f.path);
    if (!f.error.empty()) {
        j["ok"] = false;
        j["error"] = f.error;
        return j;
    }
    j["ok"] = true;
    j["iptc"] = f.iptc;
    for (const auto& t : kTextFields)
        j[t.key] = Text(f.record->*t.member);
    for (const auto& l : kListFields) {
        auto list = nlohmann::ordered_json::array();
        for (const auto& item : f.record->*l.member)
            list.push_back(Text(item));
        j[l.key] = std::move(list);
    }
    // "xmp": the mapped fields the packet holds, by the fields' keys and types.
    if (f.xmp && f.xmp->readable) {
        auto x = nlohmann::ordered_json::object();
        for (std::size_t i = 0; i < kTextFields.size(); ++i)
            if (f.xmp->text[i].present)
                x[kTextFields[i].key] = ops::XmpShownText(f.xmp->text[i]);
        for (std::size_t i = 0; i < kListFields.size(); ++i)
            if (f.xmp->lists[i].present)
                x[kListFields[i].key] = f.xmp->lists[i].items;
        j["xmp"] = std::move(x);
    }
    return j;
}

std::unique_ptr<ShowWriter> MakeShowWriter(const ShowWriterOptions& options, CheckedOutput& out)
{
    switch (options.format) {
    case ShowFormat::Json: return std::make_unique<JsonArrayWriter>(out);
    case ShowFormat::JsonLines: return std::make_unique<JsonLinesWriter>(out);
    case ShowFormat::Csv: return std::make_unique<CsvWriter>(out);
    case ShowFormat::Fields: return std::make_unique<FieldsWriter>(out, options.fields);
    case ShowFormat::Text: break;
    }
    return std::make_unique<TextWriter>(out, options.severalFiles);
}

} // namespace norvane::cli
