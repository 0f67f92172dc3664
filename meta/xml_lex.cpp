// SPDX-License-Identifier: MIT
#include "xml_lex.h"

#include <cstdint>

#include "text_codec.h"

namespace meta::xml {

namespace {

// Locates the pieces of XML text by offset and converts values between their written and their
// plain form. ReadMarkup sorts what stands at a '<' and finds its end; for a start tag it gives
// only the place, and ReadTag then reads the name and attributes. Attribute values stay raw
// ranges, which Slice cuts out and DecodeAttribute turns into text. The three public decoders
// share one loop that differs by context, and Escape goes the other way. No state is kept between
// calls.
bool IsNameEnd(char c)
{
    return IsSpace(c) || c == '>' || c == '/' || c == '=';
}

bool StartsWith(const std::string& t, std::size_t at, std::string_view s)
{
    return t.compare(at, s.size(), s) == 0;
}

} // namespace

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Slice(const std::string& t, Range r)
{
    return std::string_view(t).substr(r.begin, r.end - r.begin);
}

// With no white space before `at` the range is empty and lies at `at`, so its begin can serve as
// an insertion point either way.
Range LeadOf(const std::string& t, std::size_t at)
{
    std::size_t b = at;
    while (b > 0 && IsSpace(t[b - 1]))
        --b;
    return {b, at};
}

namespace {

enum class Context { Text, Attribute, CData };

std::string Decode(std::string_view raw, Context context)
{
    std::string out;
    out.reserve(raw.size());
    const char lineBreak = context == Context::Attribute ? ' ' : '\n';
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            // CR LF is one break: the LF is stepped over here, or it would add a second one.
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
            out += lineBreak;
            continue;
        }
        if (context == Context::Attribute && (c == '\n' || c == '\t')) {
            out += ' ';
            continue;
        }
        if (c != '&' || context == Context::CData) {
            out += c;
            continue;
        }
        const std::size_t semi = raw.find(';', i);
        // A ';' more than 12 bytes on is not taken as the end of a reference, so the '&' is kept
        // as text; a reference's body is thus at most 11 bytes.
        if (semi == std::string_view::npos || semi - i > 12) {
            out += raw[i];
            continue;
        }
        const std::string_view ref = raw.substr(i + 1, semi - i - 1);
        std::uint32_t cp = 0;
        bool ok = true;
        if (ref == "lt")
            cp = '<';
        else if (ref == "gt")
            cp = '>';
        else if (ref == "amp")
            cp = '&';
        else if (ref == "quot")
            cp = '"';
        else if (ref == "apos")
            cp = '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            ok = !digits.empty();
            for (char c : digits) {
                std::uint32_t d = 0;
                if (c >= '0' && c <= '9')
                    d = static_cast<std::uint32_t>(c - '0');
                else if (hex && c >= 'a' && c <= 'f')
                    d = static_cast<std::uint32_t>(c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F')
                    d = static_cast<std::uint32_t>(c - 'A' + 10);
                else
                    ok = false;
                // Example: "#x41" gives 4, then 4 * 16 + 1 = 65, an 'A'. Once the value passes
                // 0x10FFFF `ok` stays false, so a later wraparound cannot make it valid again.
                cp = cp * (hex ? 16 : 10) + d;
                if (cp > 0x10FFFF)
                    ok = false;
            }
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
                ok = false;
        } else {
            ok = false;
        }
        // Only the '&' is copied here; the bytes behind it go through the loop as ordinary text.
        if (!ok) {
            out += raw[i];
            continue;
        }
        AppendUtf8(out, cp);
        // Continues behind the ';', so the character a reference gives is not decoded a second
        // time.
        i = semi;
    }
    return out;
}

} // namespace

std::string DecodeText(std::string_view raw)
{
    return Decode(raw, Context::Text);
}

std::string DecodeAttribute(std::string_view raw)
{
    return Decode(raw, Context::Attribute);
}

std::string DecodeCData(std::string_view raw)
{
    return Decode(raw, Context::CData);
}

std::string Escape(std::string_view v, char quote)
{
    std::string out;
    out.reserve(v.size());
    for (char c : v) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += quote == '"' ? "&quot;" : "\""; break;
        case '\'': out += quote == '\'' ? "&apos;" : "'"; break;
        // XML reads a carriage return as a line feed, and white space in an
        // attribute as a space: as references they stay what they are.
        case '\r': out += "&#xD;"; break;
        case '\n': out += quote ? "&#xA;" : "\n"; break;
        case '\t': out += quote ? "&#x9;" : "\t"; break;
        default: out += c;
        }
    }
    return out;
}

// Attributes are appended to tag.attrs, so the caller passes a fresh Tag; on false it may be
// partly filled.
bool ReadTag(const std::string& t, std::size_t at, Tag& tag)
{
    std::size_t p = at + 1;
    while (p < t.size() && !IsNameEnd(t[p]))
        ++p;
    tag.qname = t.substr(at + 1, p - at - 1);
    if (tag.qname.empty())
        return false;
    for (;;) {
        const std::size_t spaceAt = p;
        while (p < t.size() && IsSpace(t[p]))
            ++p;
        if (p >= t.size())
            return false;
        // A '/' ends the tag only with a '>' right behind it; any other '/' leaves an empty
        // attribute name below and fails the tag.
        if (t[p] == '>' || (t[p] == '/' && p + 1 < t.size() && t[p + 1] == '>')) {
            tag.selfClosed = t[p] == '/';
            tag.closeAt = p;
            tag.whole = {at, p + (tag.selfClosed ? 2 : 1)};
            return true;
        }
        if (p == spaceAt)
            return false; // attributes are parted by white space
        Attr a;
        a.whole.begin = spaceAt;
        const std::size_t nameAt = p;
        while (p < t.size() && !IsNameEnd(t[p]))
            ++p;
        a.qname = t.substr(nameAt, p - nameAt);
        while (p < t.size() && IsSpace(t[p]))
            ++p;
        if (a.qname.empty() || p >= t.size() || t[p] != '=')
            return false;
        ++p;
        while (p < t.size() && IsSpace(t[p]))
            ++p;
        if (p >= t.size() || (t[p] != '"' && t[p] != '\''))
            return false;
        a.quote = t[p];
        // Only the quote that opened the value ends it, so the other kind may stand inside.
        const std::size_t close = t.find(a.quote, p + 1);
        if (close == std::string::npos)
            return false;
        a.value = {p + 1, close};
        p = close + 1;
        a.whole.end = p;
        tag.attrs.push_back(std::move(a));
    }
}

bool ReadMarkup(const std::string& t, std::size_t at, Markup& m)
{
    // Each kind by its opening and what ends it; a start tag is the rest.
    struct Form {
        std::string_view open, close;
        MarkupKind kind;
    };
    // The first match wins, so the comment and CDATA openings must stand before the declaration's,
    // which both of them begin with.
    static constexpr Form kForms[] = {
        {"<!--", "-->", MarkupKind::Comment},  {"<![CDATA[", "]]>", MarkupKind::CData},
        {"<?", "?>", MarkupKind::Instruction}, {"</", ">", MarkupKind::EndTag},
        {"<!", ">", MarkupKind::Declaration},
    };
    for (const Form& f : kForms) {
        if (!StartsWith(t, at, f.open))
            continue;
        // Searching from behind the opening keeps a comment's opening dashes from serving as its
        // end as well.
        const std::size_t close = t.find(f.close, at + f.open.size());
        if (close == std::string::npos)
            return false;
        m.kind = f.kind;
        m.whole = {at, close + f.close.size()};
        m.body = {at + f.open.size(), close};
        if (f.kind == MarkupKind::EndTag)
            while (m.body.end > m.body.begin && IsSpace(t[m.body.end - 1]))
                --m.body.end;
        return true;
    }
    m.kind = MarkupKind::StartTag;
    // Both ranges are empty: the end of a start tag is known only after ReadTag.
    m.whole = m.body = {at, at};
    return true;
}

} // namespace meta::xml
