// SPDX-License-Identifier: MIT
// The main dialog's template, IDD_MAIN: controls in template order, which
// is also the tab order. Positions and sizes are dialog units.
#include <array>

#include "resource.h"
#include "resources.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLabel = kChild | SS_LEFT | WS_GROUP;
constexpr DWORD kGroup = kChild | BS_GROUPBOX;
constexpr DWORD kButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefButton = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr DWORD kEdit = kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// A long text: several lines where the window is made taller.
constexpr DWORD kLongEdit = kEdit | ES_MULTILINE;
// Several entries can be selected, to be removed together.
constexpr DWORD kList = kChild | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL | WS_VSCROLL |
                        WS_BORDER | WS_TABSTOP;

using C = ControlClass;

constexpr std::array<DialogItemTemplate, 52> kMainItems = {{
    {C::Button, IDC_SHOW_ME, "Show Me!", 99, 7, 50, 16, kDefButton},
    {C::Button, IDCANCEL, "Exit", 213, 7, 50, 16, kButton},
    {C::Edit, IDC_FILE_PATH, "", 7, 27, 257, 16, kEdit},
    {C::Static, -1, "File to parse:", 7, 14, 41, 8, kLabel},
    {C::Button, -1, "File Information", 7, 48, 257, 254, kGroup},
    {C::Static, -1, "Byline", 21, 73, 20, 8, kLabel},
    {C::Edit, IDC_BYLINE, "", 72, 71, 54, 12, kEdit},
    {C::Static, -1, "BylineTitle", 21, 89, 33, 8, kLabel},
    {C::Edit, IDC_BYLINE_TITLE, "", 72, 86, 54, 12, kEdit},
    {C::Static, -1, "Credits", 21, 104, 22, 8, kLabel},
    {C::Edit, IDC_CREDITS, "", 72, 101, 54, 12, kEdit},
    {C::Static, -1, "Source", 21, 119, 24, 8, kLabel},
    {C::Edit, IDC_SOURCE, "", 72, 116, 54, 12, kEdit},
    {C::Button, -1, "Credits", 7, 60, 129, 78, kGroup},
    {C::Static, -1, "Caption", 151, 73, 25, 8, kLabel},
    {C::Edit, IDC_CAPTION, "", 203, 71, 54, 12, kLongEdit},
    {C::Static, -1, "CaptionWriter", 151, 89, 44, 8, kLabel},
    {C::Edit, IDC_CAPTION_WRITER, "", 203, 87, 54, 12, kEdit},
    {C::Static, -1, "Headline", 151, 104, 29, 8, kLabel},
    {C::Edit, IDC_HEADLINE, "", 203, 100, 54, 12, kEdit},
    {C::Static, -1, "Special\nInstructions", 151, 117, 47, 16, kLabel},
    {C::Edit, IDC_SPECIAL_INSTRUCTIONS, "", 203, 116, 54, 12, kLongEdit},
    {C::Button, -1, "Caption", 135, 60, 129, 78, kGroup},
    {C::Static, -1, "ObjectName", 21, 150, 40, 8, kLabel},
    {C::Edit, IDC_OBJECT_NAME, "", 72, 148, 54, 12, kEdit},
    {C::Static, -1, "DateCreated", 21, 166, 41, 8, kLabel},
    {C::Edit, IDC_DATE_CREATED, "", 72, 163, 54, 12, kEdit},
    {C::Static, -1, "City", 21, 181, 12, 8, kLabel},
    {C::Edit, IDC_CITY, "", 72, 178, 54, 12, kEdit},
    {C::Static, -1, "State", 21, 196, 18, 8, kLabel},
    {C::Edit, IDC_STATE, "", 72, 193, 54, 12, kEdit},
    {C::Button, -1, "Origin", 7, 140, 129, 97, kGroup},
    {C::Static, -1, "Country", 21, 210, 25, 8, kLabel},
    {C::Edit, IDC_COUNTRY, "", 72, 208, 54, 12, kEdit},
    {C::Static, -1, "Orig. TR", 21, 224, 28, 8, kLabel},
    {C::ListBox, IDC_SUPPLEMENTAL_CATEGORIES, "", 150, 185, 108, 46, kList},
    {C::Static, -1, "Category", 149, 154, 29, 8, kLabel},
    {C::Button, -1, "Categories", 135, 140, 129, 97, kGroup},
    {C::Edit, IDC_CATEGORY, "", 203, 150, 54, 12, kEdit},
    {C::Static, -1, "Supplemental Categories", 149, 171, 79, 8, kLabel},
    {C::Button, -1, "Keywords", 7, 244, 129, 58, kGroup},
    {C::ListBox, IDC_KEYWORDS, "", 15, 256, 113, 40, kList},
    {C::Button, IDC_SAVE, "Save", 156, 7, 50, 16, kButton},
    {C::Button, -1, "Copyright", 135, 244, 129, 58, kGroup},
    {C::Static, -1, "Copyright", 149, 264, 30, 8, kLabel},
    {C::Edit, IDC_COPYRIGHT, "", 203, 261, 54, 12, kEdit},
    {C::Edit, IDC_ORIG_TR, "", 72, 222, 54, 12, kEdit},
    // The status line, below everything else: what the last "Show Me!" or
    // "Save" did. Two lines, so a long file name still fits.
    {C::Static, IDC_STATUS, "", 7, 306, 257, 18, kChild | SS_LEFT | SS_NOPREFIX},
    // The photo, right of everything else, as tall as the field groups.
    {C::Static, IDC_PREVIEW, "", 271, 7, 200, 295, kChild | SS_BITMAP},
    // Below the preview: the stationery pad for the photos selected in the
    // strip and the page of the fields beyond these; below everything, the
    // strip of the photo's folder, which takes what the window grows by.
    {C::Button, IDC_PAD, "Stationery pad…", 271, 306, 90, 16, kButton},
    {C::Button, IDC_MORE_FIELDS, "More fields…", 381, 306, 90, 16, kButton},
    {C::ListBox, IDC_FILMSTRIP, "", 7, 328, 464, 84, kChild | LBS_FILMSTRIP | WS_BORDER | WS_TABSTOP},
}};

// The names a screen reader gives the edit and list boxes: the field each
// holds, which is not always the label in front of it in the template.
constexpr std::array<AccessibleName, 21> kMainNames = {{
    {IDC_FILE_PATH, "File to parse:"},
    {IDC_BYLINE, "Byline"},
    {IDC_BYLINE_TITLE, "BylineTitle"},
    {IDC_CREDITS, "Credits"},
    {IDC_SOURCE, "Source"},
    {IDC_CAPTION, "Caption"},
    {IDC_CAPTION_WRITER, "CaptionWriter"},
    {IDC_HEADLINE, "Headline"},
    {IDC_SPECIAL_INSTRUCTIONS, "Special Instructions"},
    {IDC_OBJECT_NAME, "ObjectName"},
    {IDC_DATE_CREATED, "DateCreated"},
    {IDC_CITY, "City"},
    {IDC_STATE, "State"},
    {IDC_COUNTRY, "Country"},
    {IDC_ORIG_TR, "Orig. TR"},
    {IDC_CATEGORY, "Category"},
    {IDC_SUPPLEMENTAL_CATEGORIES, "Supplemental Categories"},
    {IDC_KEYWORDS, "Keywords"},
    {IDC_COPYRIGHT, "Copyright"},
    {IDC_PREVIEW, "Preview"},
    {IDC_FILMSTRIP, "Filmstrip"},
}};

} // namespace

// 271 x 309 dialog units for the fields and buttons, grown by the status
// line's height and the strip's, and, to the right, by the preview's width
// and margin. The window can be made larger; the strip takes the room.
extern const DialogTemplate kMainDialog = {
    DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
    WS_EX_APPWINDOW,
    0,
    0,
    271 + 200 + 7,
    309 + 20 + 88,
    "Norvane App",
    "MS Sans Serif",
    8,
    kMainItems,
    kMainNames,
};
