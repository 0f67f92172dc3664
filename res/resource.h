// SPDX-License-Identifier: MIT
// Resource ids of the program: the dialog, the icon and the controls.
#pragma once

#define IDD_MAIN 102
#define IDI_MAIN 128

#define IDC_FILE_PATH 1000
#define IDC_SHOW_ME 1001
#define IDC_BYLINE 1002
#define IDC_BYLINE_TITLE 1003
#define IDC_CREDITS 1004
#define IDC_SOURCE 1005
#define IDC_CAPTION 1006
#define IDC_CAPTION_WRITER 1007
#define IDC_HEADLINE 1008
#define IDC_SPECIAL_INSTRUCTIONS 1009
#define IDC_OBJECT_NAME 1010
#define IDC_DATE_CREATED 1011
#define IDC_CITY 1012
#define IDC_STATE 1013
#define IDC_COUNTRY 1014
#define IDC_ORIG_TR 1015
#define IDC_SUPPLEMENTAL_CATEGORIES 1016
#define IDC_CATEGORY 1017
#define IDC_KEYWORDS 1018
#define IDC_SAVE 1019
#define IDC_COPYRIGHT 1020
#define IDC_STATUS 1021
#define IDC_PREVIEW 1022
#define IDC_PAD 1023
#define IDC_FILMSTRIP 1024
#define IDC_MORE_FIELDS 1025

// The page of more fields, which the program lays out from its field
// table: the editor of row i of kMoreFields is IDC_MORE_FIRST + i.
#define IDC_MORE_PREVIEW 1097
#define IDC_MORE_SAVE 1098
#define IDC_MORE_STATUS 1099
#define IDC_MORE_FIRST 1100

// Commands given by keys, context menus and double-clicks.
#define ID_NEXT_PHOTO 32771
#define ID_PREVIOUS_PHOTO 32772
#define ID_PASTE_STATIONERY 32773
#define ID_KEYWORD_ADD 32774
#define ID_KEYWORD_EDIT 32775
#define ID_KEYWORD_REMOVE 32776
#define ID_CATEGORY_ADD 32777
#define ID_CATEGORY_EDIT 32778
#define ID_CATEGORY_REMOVE 32779
#define ID_CAPTION_EDIT 32780
#define ID_INSTRUCTIONS_EDIT 32781
#define ID_SAVE_PHOTO 32782
#define ID_APPLY_PAD 32783
#define ID_MORE_FIELDS 32784
#define ID_MORE_ITEM_ADD 32785
#define ID_MORE_ITEM_EDIT 32786
#define ID_MORE_ITEM_REMOVE 32787
#define ID_SAVE_AND_NEXT 32788
#define ID_PASTE_PREVIOUS 32789
