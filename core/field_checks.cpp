// SPDX-License-Identifier: MIT
#include "field_checks.h"

#include "iptc_fields.h"

// Checks values against what IIM allows, without changing the record. OverlongValues collects the
// values that are too long, and Describe turns one of them into a line of text. NormalizeIimDate
// works apart from these: it brings a date to eight digits with the help of the small functions
// before it, which rely on the checks it makes first.
std::vector<OverlongValue> OverlongValues(const CIptcData& record)
{
    std::vector<OverlongValue> out;
    for (std::size_t row = 0; row < kFieldCount; ++row) {
        const IptcField& f = kFields[row];
        if (f.maxBytes == 0) // XMP alone: IIM sets it no limit
            continue;
        if (!f.IsList()) {
            const std::size_t n = record.Text(row).Size();
            if (n > f.maxBytes)
                out.push_back({f.dataset, f.key, f.label, -1, n, f.maxBytes});
            continue;
        }
        const CStringArray& list = record.Items(row);
        // Each item is measured by itself, as each is a dataset of its own.
        for (int i = 0; i < list.GetSize(); ++i)
            if (list[i].Size() > f.maxBytes)
                out.push_back({f.dataset, f.key, f.label, i, list[i].Size(), f.maxBytes});
    }
    return out;
}

std::string Describe(const OverlongValue& v)
{
    std::string s = v.label;
    // The index counts from 0, the text from 1.
    if (v.item >= 0)
        s += " item " + std::to_string(v.item + 1);
    // Pads the number to two digits: dataset 5 shows as 2:05.
    s += " (2:" + std::string(v.dataset < 10 ? "0" : "") + std::to_string(v.dataset) + ") is " +
         std::to_string(v.bytes) + " bytes long; IIM allows " + std::to_string(v.limit);
    return s;
}

namespace {

bool Digits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Expects digits alone, checked by Digits beforehand. The caller passes at most four, so the int
// cannot overflow.
int Number(std::string_view s)
{
    int n = 0;
    for (char c : s)
        n = n * 10 + (c - '0');
    return n;
}

// 2000 is a leap year, 1900 is not.
bool IsLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month indexes the table, so it must be 1 to 12; the caller rules out other months before it
// asks.
int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace

bool NormalizeIimDate(std::string_view text, std::string& ccyymmdd)
{
    if (text.empty()) {
        ccyymmdd.clear();
        return true;
    }
    std::string digits;
    // The length is tested before the separators are indexed. 2004-05-17 and 2004:05:17 both
    // become 20040517, while the mixed 2004-05:17 is refused.
    if (text.size() == 8) {
        digits = text;
    } else if (text.size() == 10 && text[4] == text[7] && (text[4] == '-' || text[4] == ':')) {
        digits =
            std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) + std::string(text.substr(8, 2));
    } else {
        return false;
    }
    if (!Digits(digits))
        return false;
    const int year = Number(std::string_view(digits).substr(0, 4));
    const int month = Number(std::string_view(digits).substr(4, 2));
    const int day = Number(std::string_view(digits).substr(6, 2));
    // Year 0000 is no year of the Gregorian calendar IIM dates are in. IIM
    // writes 00 for a month or day not known (20040000, 20040500); a day
    // known in a month not known is no date.
    if (year < 1 || month > 12 || (month == 0 && day != 0) || (day != 0 && day > DaysInMonth(year, month)))
        return false;
    // Set only now, so a refused date leaves the caller's string as it was.
    ccyymmdd = std::move(digits);
    return true;
}
