// SPDX-License-Identifier: MIT
#include "code_replacements.h"

#include "status_texts.h"

// Turns a code file into a lookup table and puts the replacements into typed text. Parse gathers
// codes in a local map and swaps it in only at the end, so a bad line leaves the old table in
// force. Replace scans for delimiter pairs against that table, and does not scan what it has put
// in again.
bool CodeTable::Parse(std::string_view text, std::string& error)
{
    std::map<std::string, std::string, std::less<>> codes;
    std::size_t number = 0;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.substr(0, 2) == "//")
            continue;
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0) {
            error = status_text::CodeLineWithoutTab(number);
            return false;
        }
        // A code given twice keeps its last line, and further tabs belong to the replacement.
        codes[std::string(line.substr(0, tab))] = std::string(line.substr(tab + 1));
    }
    m_codes = std::move(codes);
    return true;
}

std::string CodeTable::Replace(std::string_view text, char delimiter, bool& changed) const
{
    changed = false;
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const auto open = text.find(delimiter, at);
        const auto close = open == std::string_view::npos ? open : text.find(delimiter, open + 1);
        if (close == std::string_view::npos) {
            out += text.substr(at);
            return out;
        }
        // With cc8 known, "a=b=cc8=" first tries "b", keeps "a=b", then starts again at the second
        // "=" and finds cc8.
        const auto it = m_codes.find(text.substr(open + 1, close - open - 1));
        if (it == m_codes.end()) {
            // Not a code: its closing delimiter may open the next one.
            out += text.substr(at, close - at);
            at = close;
            continue;
        }
        out += text.substr(at, open - at);
        out += it->second;
        changed = true;
        at = close + 1;
    }
}
