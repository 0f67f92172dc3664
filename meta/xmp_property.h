// SPDX-License-Identifier: MIT
// Which XMP property a value lives in, and in what form: the shape of the
// XMP column of the field table, and what the XMP code is asked about.
#pragma once

namespace meta {

// How a property holds its value.
enum class XmpForm {
    Text,    // a simple value
    LangAlt, // a language alternative; the value is the x-default item
    Seq,     // an ordered array of simple items
    Bag,     // an unordered array of simple items
    Date,    // a simple value in the XMP date form, kept as written
};

struct XmpProperty {
    const char* ns;   // namespace URI, known to the toolkit
    const char* name; // property name without prefix, e.g. "description"
    XmpForm form;
};

} // namespace meta
