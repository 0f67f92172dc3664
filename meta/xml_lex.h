// SPDX-License-Identifier: MIT
// The lexing of XML text for the XMP packet's reading: what stands at a
// '<' (a start tag with its attributes, an end tag, a comment, CDATA, a
// processing instruction, a declaration), character data with its
// references resolved, and values escaped for writing. Ranges are offsets
// of the text; nothing here knows RDF or namespaces.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace meta::xml {

inline constexpr std::size_t kNone = std::string::npos;

struct Range {
    std::size_t begin = 0, end = 0;
};

bool IsSpace(char c);

std::string_view Slice(const std::string& t, Range r);

// The white space run that ends at `at`.
Range LeadOf(const std::string& t, std::size_t at);

// Character data, an attribute's value and CDATA's content as XML reads
// them: a line break (CR LF, or a CR alone) as a line feed, and in an
// attribute each white space character as a space; references resolved
// everywhere but in CDATA, what they give taken as it is. Lenient: an
// unknown or broken reference stays as written.
std::string DecodeText(std::string_view raw);
std::string DecodeAttribute(std::string_view raw);
std::string DecodeCData(std::string_view raw);

// A value as character data (quote 0) or inside an attribute's quotes.
std::string Escape(std::string_view v, char quote = 0);

struct Attr {
    std::string qname;
    Range whole, value; // whole from the white space before the name
    char quote = '"';
};

struct Tag {
    std::string qname;
    std::vector<Attr> attrs;
    Range whole;
    bool selfClosed = false;
    std::size_t closeAt = 0; // where "/>" or ">" starts
};

// A start tag at t[at] == '<'. False when it is broken: nothing behind it
// can be located.
bool ReadTag(const std::string& t, std::size_t at, Tag& tag);

// What else a '<' starts. `whole` runs from the '<' to behind the end;
// `body` is CDATA's content, or an end tag's name with any white space
// behind it trimmed.
enum class MarkupKind { StartTag, EndTag, Comment, CData, Instruction, Declaration };
struct Markup {
    MarkupKind kind = MarkupKind::StartTag;
    Range whole, body;
};

// The markup at t[at] == '<', its end found for every kind but a start
// tag (ReadTag reads that). False when it does not end.
bool ReadMarkup(const std::string& t, std::size_t at, Markup& m);

} // namespace meta::xml
