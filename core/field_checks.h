// SPDX-License-Identifier: MIT
// Checks of a field's value against what IIM expects of it, shared by the
// command line and the window.
#pragma once

#include <string>
#include <string_view>

// A date as IIM stores it in 2:55, CCYYMMDD, from CCYYMMDD, CCYY-MM-DD or
// CCYY:MM:DD (the form exiftool prints). True, with *ccyymmdd set, for a
// real calendar date in one of those forms, and for the empty text (no
// date), which gives the empty text; false for anything else, *ccyymmdd
// untouched.
bool NormalizeIimDate(std::string_view text, std::string& ccyymmdd);
