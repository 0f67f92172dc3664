// SPDX-License-Identifier: MIT
// The stationery pad: for each field, whether it is given to the photos,
// how (replace, fill only when empty, append, prepend) and with what; the
// variables a text may hold, expanded per photo; and the pad as a template
// file in the shape `norvane-iptc show --json` prints, so that
// `norvane-iptc set --json=template.json` applies the same values.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "iptc_data.h"
#include "iptc_fields.h"
#include "photo_facts.h"

enum class PadAction {
    Replace,   // the pad's value instead of the photo's
    FillEmpty, // only where the photo has none
    Append,    // text behind the photo's; a list's items added at its end
    Prepend,   // text in front of the photo's; a list's items put first
};
inline constexpr std::array<const char*, 4> kPadActionNames = {"Replace", "Fill empty", "Append", "Prepend"};

struct PadField {
    bool checked = false;
    PadAction action = PadAction::Replace;
    std::string text;               // a text field's value
    std::vector<std::string> items; // a list's
    // Between a text field's value and the text appended or prepended,
    // where both are there.
    std::string separator = std::string();
};

struct Pad {
    std::array<PadField, kFieldCount> fields; // by the field table's rows
    // A list's items are added to what a photo has unless told otherwise.
    Pad()
    {
        for (std::size_t row = 0; row < kFieldCount; ++row)
            if (kFields[row].IsList())
                fields[row].action = PadAction::Append;
    }
    bool AnyChecked() const;
};

// The photo a pad is applied to, for its variables.
struct PadPhoto {
    CString path;
    std::size_t seq = 1; // 1-based place in the selection
    PhotoFacts facts;
};

// {filename} (a.jpg), {basename} (a), {folder} (the folder's name), {date}
// (DateTimeOriginal as YYYY-MM-DD), {time} (HH:MM:SS), {seq}, {camera}
// (Exif Model); "{{" is a brace. A name it does not know stays as written.
std::string ExpandVariables(std::string_view text, const PadPhoto& photo);

// Gives the record what the checked fields say. True when it changed.
bool ApplyPad(const Pad& pad, const PadPhoto& photo, CIptcData& record);

// The template file: one object in show --json's shape with the checked
// fields' values, which set --json applies as the pad's Replace does, and
// one key more that set --json reads past: "pad", each checked field's
// action and separator by the field's key, so that the pad comes back as
// it was ({"caption": {"action": "Append", "separator": " - "}}). A field
// "pad" does not name is replaced.
std::string PadToJson(const Pad& pad);
// False, with the reason, when the text is no such template.
bool PadFromJson(std::string_view json, Pad& pad, std::string& error);
