// SPDX-License-Identifier: MIT
// Code replacements: a tab-separated UTF-8 file of codes and what each
// stands for (`cc8<TAB>Daren Bram`; a line starting with // is a comment),
// and the replacement of `=cc8=` in a text by "Daren Bram" as soon as its
// closing delimiter is typed. A code the table does not know stays as
// typed.
#pragma once

#include <map>
#include <string>
#include <string_view>

class CodeTable {
public:
    // Replaces the table with the file's text; false, with the line that
    // is neither a code nor a comment, when it is not such a file.
    bool Parse(std::string_view text, std::string& error);
    std::size_t Size() const { return m_codes.size(); }

    // The text with each known code between two delimiters replaced.
    std::string Replace(std::string_view text, char delimiter, bool& changed) const;

private:
    std::map<std::string, std::string, std::less<>> m_codes;
};
