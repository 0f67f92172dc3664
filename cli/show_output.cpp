// SPDX-License-Identifier: MIT
#include "show_output.h"

#include "photo_read.h"
#include "text_codec.h"
#include "vocabularies.h"

namespace norvane::cli {

namespace {

// Prints what was read from photos in one of five forms, each a writer behind the same interface.
// MakeShowWriter picks the writer; the caller then hands File one photo at a time and calls End
// after the last, which the JSON array needs for its closing bracket. The writers keep a reference
// to the output, so it must outlive them, and a photo that is printed ends with a flush. The text
// and field forms skip a file with an error, while the JSON and CSV forms pass it on like any
// other.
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

// Each field whose sources disagree, with its row and origin.
template <typename Fn> void ForEachDiffering(const PhotoSources& s, Fn&& fn)
{
    // The origins are empty before a load, so their size bounds the rows as well as the table's.
    for (std::size_t row = 0; row < s.origins.size() && row < kFieldCount; ++row)
        if (s.origins[row].differs)
            fn(kFields[row], s.origins[row]);
}

// Text for people. A single photo gets a heading with its name; with several, each line starts
// with the name instead, so a line still tells its photo when it stands alone.
class TextWriter : public ShowWriter {
public:
    TextWriter(CheckedOutput& out, bool several) : m_out(out), m_several(several) {}

    void File(const ShownFile& f) override
    {
        // Returning before m_first changes keeps a failed file from causing a blank line, and its
        // record is not touched.
        if (!f.error.empty())
            return; // on standard error already
        const std::string name = BytesToText(f.path);
        if (m_several) {
            m_prefix = OneLine(name, false) + ": ";
        } else {
            // The blank line goes between photos, so there is none before the first.
            if (!m_first)
                m_out.Put('\n');
            m_out.Write("File: " + name + "\n");
        }
        m_first = false;
        // A block that is there but holds no values does not count as none: its first-page labels
        // are still printed, with nothing behind them.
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
            // An empty list ends at the colon, while an empty text keeps the space behind it.
            if (!none)
                Line(std::string(f.label) + ":" + (text.empty() && f.IsList() ? "" : " ") + text);
            return;
        }
        if (text.empty())
            return;
        // A value the vocabulary does not know falls through and is printed as it stands.
        if (const Vocabulary* v = VocabularyOf(f.values))
            if (const VocabularyTerm* t = v->Find(text)) {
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
            // Leaves out the source the shown value came from and the sources without the field.
            // With XMP shown, IIM holding a and Exif holding b, others becomes "IIM: a; Exif: b".
            const auto add = [&](meta::MwgSource src, bool has, const std::vector<std::string>& v) {
                if (has && src != o.from)
                    others += std::string(others.empty() ? "" : "; ") + SourceName(src) + ": " +
                              ops::JoinedItems(v);
            };
            add(meta::MwgSource::Iim, o.iimHas, o.iim);
            add(meta::MwgSource::Xmp, o.xmpHas, o.xmp);
            add(meta::MwgSource::Exif, o.exifHas, o.exif);
            Line(std::string("Source of ") + f.label + ": " + SourceName(o.from) +
                 (others.empty() ? "" : " (" + others + ")"));
        });
    }

    // Escaping the line breaks keeps a value from spilling onto a line without the prefix. Tabs
    // stay, as this form has no columns.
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

// One array over all files, written piece by piece: m_count tells whether the bracket has been
// opened.
class JsonArrayWriter : public ShowWriter {
public:
    explicit JsonArrayWriter(CheckedOutput& out) : m_out(out) {}

    // Each object is printed as it would stand inside the whole array
    // printed with an indent of 2: its lines indented by two more spaces.
    // JSON strings hold no raw line break, so every '\n' starts a line.
    void File(const ShownFile& f) override
    {
        const std::string object = FileToJson(f).dump(2);
        // The comma goes before an object, not behind it, as the writer cannot know which file is
        // the last.
        m_out.Write(m_count == 0 ? "[\n  " : ",\n  ");
        std::size_t start = 0;
        // Passes on each line with its break, then two spaces for the line that follows. An object
        // dumped as three lines, with indents of 0, 2 and 0, comes out with 2, 4 and 2.
        for (std::size_t nl; (nl = object.find('\n', start)) != std::string::npos; start = nl + 1) {
            m_out.Write(std::string_view(object).substr(start, nl + 1 - start));
            m_out.Write("  ");
        }
        m_out.Write(std::string_view(object).substr(start));
        ++m_count;
        m_out.Flush();
    }
    // Without a file the bracket was never opened, so the whole empty array is written here.
    void End() override { m_out.Write(m_count == 0 ? "[]\n" : "\n]\n"); }

private:
    CheckedOutput& m_out;
    std::size_t m_count = 0;
};

// One object to a line: dump without an indent adds no line breaks and escapes those inside
// strings, so a reader can split the output at line breaks.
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
    // The header goes out on construction, so a run without a file still gives the column names.
    explicit CsvWriter(CheckedOutput& out) : m_out(out) { m_out.Write(ops::CsvHeader() + "\r\n"); }
    void File(const ShownFile& f) override
    {
        m_out.Write(ops::CsvRow(f) + "\r\n");
        m_out.Flush();
    }

private:
    CheckedOutput& m_out;
};

// One line per file: the path, then a tab and the value for each chosen field. An empty field
// still gets its tab, so each line has the same number of columns. The field pointers are not
// owned and must stay valid as long as the writer.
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
        // A raw tab or line break in a path or value would shift the columns or split the line, so
        // both are escaped.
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

std::unique_ptr<ShowWriter> MakeShowWriter(const ShowWriterOptions& options, CheckedOutput& out)
{
    // With no default case, a compiler that checks enum switches can point out a format added
    // without a writer. Text leaves the switch for the return below it.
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
