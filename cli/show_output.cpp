// SPDX-License-Identifier: MIT
#include "show_output.h"

#include "csv_list.h"
#include "digital_source_types.h"
#include "photo_read.h"
#include "text_codec.h"

namespace norvane::cli {

namespace {

std::string Joined(const CIptcData* record, const IptcField& field, std::string_view separator)
{
    const std::vector<std::string> items = ops::ItemsOf(*record, field);
    std::string s;
    for (std::size_t i = 0; i < items.size(); ++i)
        s += (i ? std::string(separator) : std::string()) + items[i];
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

// A source's value as one string: items joined as the text output joins a
// list.
std::string SourceText(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : "; ") + item;
    return out;
}

// Each field whose sources disagree, with its row and origin.
template <typename Fn> void ForEachDiffering(const PhotoSources& s, Fn&& fn)
{
    for (std::size_t row = 0; row < s.origins.size() && row < kFieldCount; ++row)
        if (s.origins[row].differs)
            fn(kFields[row], s.origins[row]);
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
        const bool none = !f.iptc && f.record->IsEmpty();
        if (none)
            Line("(no IPTC data)");
        else if (!f.iptc)
            Line("(no IPTC block: the fields come from XMP and Exif)");
        for (std::size_t row = 0; row < kFieldCount; ++row)
            FieldLine(*f.record, row, none);
        if (f.sources)
            SourceLines(*f.sources);
        m_out.Flush();
    }

private:
    // A field on its line: the window's first page always, unless the photo
    // holds nothing; the more fields where the photo holds them, a digital
    // source type by its name in the vocabulary.
    void FieldLine(const CIptcData& r, std::size_t row, bool none)
    {
        const IptcField& f = kFields[row];
        const std::string text = ops::TextOf(r, f);
        if (row < kFirstMoreRow) {
            if (!none)
                Line(std::string(f.label) + ":" + (text.empty() && f.IsList() ? "" : " ") + text);
            return;
        }
        if (text.empty())
            return;
        if (f.values == FieldValues::DigitalSourceType)
            if (const DigitalSourceType* t = FindDigitalSourceType(text)) {
                Line(std::string(f.label) + ": " + std::string(t->name));
                return;
            }
        Line(std::string(f.label) + ": " + text);
    }

    // Where the sources disagree, which one each shown value came from and
    // what the others hold: "Source of Caption: XMP (IIM: old text)".
    void SourceLines(const PhotoSources& s)
    {
        if (s.packets > 1)
            Line("XMP: " + std::to_string(s.packets) +
                 " packets; each field is read from the last packet that holds it");
        if (s.unreadable > 0)
            Line(s.packets > 1 ? "XMP: " + std::to_string(s.unreadable) + " of the packets cannot be read"
                               : std::string("XMP: the packet cannot be read"));
        if (s.lenient > 0)
            Line("XMP: the packet is not well-formed XML; its fields were read from its text");
        ForEachDiffering(s, [&](const IptcField& f, const FieldOrigin& o) {
            std::string others;
            const auto add = [&](meta::MwgSource src, bool has, const std::vector<std::string>& v) {
                if (has && src != o.from)
                    others +=
                        std::string(others.empty() ? "" : "; ") + SourceName(src) + ": " + SourceText(v);
            };
            add(meta::MwgSource::Iim, o.iimHas, o.iim);
            add(meta::MwgSource::Xmp, o.xmpHas, o.xmp);
            add(meta::MwgSource::Exif, o.exifHas, o.exif);
            Line(std::string("Source of ") + f.label + ": " + SourceName(o.from) +
                 (others.empty() ? "" : " (" + others + ")"));
        });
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
        for (const IptcField& f : kFields)
            header += std::string(",") + f.key;
        m_out.Write(header + ",error\r\n");
    }
    void File(const ShownFile& f) override
    {
        std::string row = CsvCell(BytesToText(f.path));
        const bool ok = f.error.empty();
        row += ok ? ",true," : ",false,";
        if (ok)
            row += f.iptc ? "true" : "false";
        for (const IptcField& field : kFields) {
            row += ',';
            if (ok)
                row += CsvCell(field.IsList() ? ListCell(ops::ItemsOf(*f.record, field))
                                              : ops::TextOf(*f.record, field));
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
    FieldsWriter(CheckedOutput& out, std::vector<const IptcField*> fields)
        : m_out(out), m_fields(std::move(fields))
    {
    }
    void File(const ShownFile& f) override
    {
        if (!f.error.empty())
            return;
        std::string line = OneLine(BytesToText(f.path), true);
        for (const auto& field : m_fields) {
            line += '\t';
            line += OneLine(field->IsList() ? Joined(f.record, *field, kFieldListSeparator)
                                            : ops::TextOf(*f.record, *field),
                            true);
        }
        m_out.Write(line + "\n");
        m_out.Flush();
    }

private:
    CheckedOutput& m_out;
    std::vector<const IptcField*> m_fields;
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
    for (const IptcField& field : kFields)
        j[field.key] = field.IsList() ? nlohmann::ordered_json(ops::ItemsOf(*f.record, field))
                                      : nlohmann::ordered_json(ops::TextOf(*f.record, field));
    if (!f.sources)
        return j;
    const PhotoSources& s = *f.sources;
    // "xmp": the mapped fields XMP holds, by the fields' keys and types.
    if (s.packets > s.unreadable) {
        auto x = nlohmann::ordered_json::object();
        for (std::size_t row = 0; row < s.origins.size() && row < kFieldCount; ++row)
            if (s.origins[row].xmpHas)
                x[kFields[row].key] = kFields[row].IsList()
                                          ? nlohmann::ordered_json(s.origins[row].xmp)
                                          : nlohmann::ordered_json(SourceText(s.origins[row].xmp));
        j["xmp"] = std::move(x);
    }
    // "sources": where the sources disagree, the one each shown value came
    // from and what each holds; and the packets not read as they should be.
    auto src = nlohmann::ordered_json::object();
    if (s.packets > 1)
        src["xmpPackets"] = s.packets;
    if (s.unreadable > 0)
        src["xmpUnreadable"] = s.unreadable;
    if (s.lenient > 0)
        src["xmpLenient"] = s.lenient;
    ForEachDiffering(s, [&](const IptcField& f, const FieldOrigin& o) {
        const bool list = f.IsList();
        auto field = nlohmann::ordered_json::object();
        field["from"] = SourceName(o.from);
        const auto add = [&](meta::MwgSource which, bool has, const std::vector<std::string>& v) {
            if (has)
                field[SourceName(which)] =
                    list ? nlohmann::ordered_json(v) : nlohmann::ordered_json(SourceText(v));
        };
        add(meta::MwgSource::Iim, o.iimHas, o.iim);
        add(meta::MwgSource::Xmp, o.xmpHas, o.xmp);
        add(meta::MwgSource::Exif, o.exifHas, o.exif);
        src[f.key] = std::move(field);
    });
    if (!src.empty())
        j["sources"] = std::move(src);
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
