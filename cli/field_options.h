// SPDX-License-Identifier: MIT
// The options of `norvane-iptc set` that name a field: for each row of the
// field table, its option names and their lines in --help, in the order
// --help lists them. The manual page is made from --help, so it follows.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "iptc_fields.h"

namespace norvane::cli {

// One option: its name and its line in --help.
struct SetOption {
    // Null marks an edit the row does not offer: a text row leaves the names after the first null,
    // and EachRowOnce tests for exactly that.
    const char* name = nullptr;
    const char* help = nullptr;
};

// The ways `set` edits a list; a list row has one option for each, in this
// order, which is also their order in --help. A text row has the first only.
enum class ListEdit { Replace, Add, Remove, Clear };
// Counts the enumerators of ListEdit by hand: it sizes each row's options and bounds the loop in
// EachRowOnce, so a new way to edit a list must raise it too.
inline constexpr std::size_t kListEdits = 4;

// Ties one row of kFields to its options. The tie is the key, not the position, so these rows may
// stand in the order --help wants while kFields keeps its own.
struct FieldOptions {
    const char* key; // the row's key in kFields
    // Indexed by ListEdit's order: 0 replaces, 1 adds, 2 removes, 3 clears. Entries a row does not
    // give keep SetOption's null pointers.
    std::array<SetOption, kListEdits> options;

    // Returns the element of kFields itself, not a copy, so that OptionsOf can compare addresses.
    // It is constexpr because the check at the end of this header runs it while compiling.
    constexpr const IptcField& Field() const { return kFields[RowOf(key)]; }
};

// One row for each field, in --help's order. A new field needs a row here: a text field gives one
// option, a list field all four in ListEdit's order. When the field has a dataset, its first help
// line must name it as "(2:80" does, with a leading zero below 10, as in "(2:05". EachRowOnce
// holds the table to this, so a row given twice or with the wrong number of options stops the
// build.
inline constexpr std::array<FieldOptions, kFieldCount> kFieldOptions = {{
    {"byline", {{{"--byline", "By-line (2:80): who made the picture."}}}},
    {"bylineTitle", {{{"--byline-title", "By-line title (2:85)."}}}},
    {"credits", {{{"--credits", "Credit (2:110)."}}}},
    {"source", {{{"--source", "Source (2:115)."}}}},
    {"caption", {{{"--caption", "Caption/abstract (2:120)."}}}},
    {"captionWriter", {{{"--caption-writer", "Caption writer (2:122)."}}}},
    {"headline", {{{"--headline", "Headline (2:105)."}}}},
    {"specialInstructions", {{{"--special-instructions", "Special instructions (2:40)."}}}},
    {"objectName", {{{"--object-name", "Object name (2:05)."}}}},
    {"dateCreated", {{{"--date-created", "Date created (2:55): CCYYMMDD, CCYY-MM-DD or CCYY:MM:DD."}}}},
    {"city", {{{"--city", "City (2:90)."}}}},
    {"state", {{{"--state", "Province/state (2:95)."}}}},
    {"country", {{{"--country", "Country (2:101)."}}}},
    {"origTR", {{{"--orig-tr", "Original transmission reference (2:103)."}}}},
    {"category", {{{"--category", "Category (2:15)."}}}},
    {"copyright", {{{"--copyright", "Copyright notice (2:116)."}}}},
    {"keywords",
     {{{"--keyword", "A keyword (2:25); the first --keyword empties the list, each appends."},
       {"--add-keyword", "Append a keyword."},
       {"--remove-keyword", "Remove every keyword equal to this."},
       {"--clear-keywords", "Empty the keyword list."}}}},
    {"supplementalCategories",
     {{{"--supplemental-category",
        "A supplemental category (2:20); the first empties the list, each appends."},
       {"--add-supplemental-category", "Append a supplemental category."},
       {"--remove-supplemental-category", "Remove every supplemental category equal to this."},
       {"--clear-supplemental-categories", "Empty the supplemental category list."}}}},
    {"subLocation", {{{"--sub-location", "Sub-location (2:92): the place within the city."}}}},
    {"countryCode", {{{"--country-code", "Country code (2:100): ISO 3166 code of the country shown."}}}},
    {"intellectualGenre",
     {{{"--intellectual-genre", "Intellectual genre (2:04): the nature of the content."}}}},
    {"subjectCodes",
     {{{"--subject-code", "A subject code (2:12); the first empties the list, each appends."},
       {"--add-subject-code", "Append a subject code."},
       {"--remove-subject-code", "Remove every subject code equal to this."},
       {"--clear-subject-codes", "Empty the subject code list."}}}},
    {"sceneCodes",
     {{{"--scene-code", "A scene code (XMP); the first empties the list, each appends."},
       {"--add-scene-code", "Append a scene code."},
       {"--remove-scene-code", "Remove every scene code equal to this."},
       {"--clear-scene-codes", "Empty the scene code list."}}}},
    {"altText", {{{"--alt-text", "Alt text (XMP): a short text for those who cannot see the image."}}}},
    {"extendedDescription",
     {{{"--extended-description", "Extended description (XMP): what the alt text leaves out."}}}},
    {"creatorEmail", {{{"--creator-email", "Creator's work e-mail address (XMP)."}}}},
    {"creatorUrl", {{{"--creator-url", "Creator's work web address (XMP)."}}}},
    {"creatorPhone", {{{"--creator-phone", "Creator's work telephone number (XMP)."}}}},
    {"usageTerms", {{{"--usage-terms", "Rights usage terms (XMP): how the image may be used."}}}},
    {"webStatement", {{{"--web-statement", "Web statement of rights (XMP): the URL of the licence terms."}}}},
    {"licensorUrl", {{{"--licensor-url", "Licensor URL (XMP): where the image can be licensed."}}}},
    {"event", {{{"--event", "Event (XMP): the event the image shows."}}}},
    {"personsShown",
     {{{"--person-shown", "A person shown (XMP); the first empties the list, each appends."},
       {"--add-person-shown", "Append a person shown."},
       {"--remove-person-shown", "Remove every person shown equal to this."},
       {"--clear-persons-shown", "Empty the list of persons shown."}}}},
    {"digitalSourceType",
     {{{"--digital-source-type",
        "Digital source type (XMP): how the image was made, a code of IPTC's list or its URI."}}}},
    {"aiSystemUsed", {{{"--ai-system-used", "AI system used (XMP): the system that made the image."}}}},
    {"aiSystemVersionUsed", {{{"--ai-system-version-used", "Version of the AI system used (XMP)."}}}},
    {"aiPromptInformation",
     {{{"--ai-prompt-information", "AI prompt information (XMP): the prompt the system was given."}}}},
    {"aiPromptWriterName",
     {{{"--ai-prompt-writer-name", "AI prompt writer name (XMP): who wrote the prompt."}}}},
    {"dataMining",
     {{{"--data-mining",
        "Data mining (XMP): whether the image may be mined, for AI training above all; "
        "allowed, prohibited-ai, prohibited-genai, prohibited-except-search, prohibited, ..., "
        "PLUS's code or its URI."}}}},
    {"otherConstraints",
     {{{"--other-constraints", "Other constraints (XMP): further terms of use, in words."}}}},
    {"modelReleaseStatus",
     {{{"--model-release", "Model release status (XMP): none, not-applicable, unlimited or limited."}}}},
    {"modelReleaseIds",
     {{{"--model-release-id", "A model release ID (XMP); the first empties the list, each appends."},
       {"--add-model-release-id", "Append a model release ID."},
       {"--remove-model-release-id", "Remove every model release ID equal to this."},
       {"--clear-model-release-ids", "Empty the list of model release IDs."}}}},
    {"minorModelAgeDisclosure",
     {{{"--minor-model-age",
        "Minor model age disclosure (XMP): the youngest model's age, 14-or-under, 15 to 24, "
        "25-or-over or unknown."}}}},
    {"propertyReleaseStatus",
     {{{"--property-release",
        "Property release status (XMP): none, not-applicable, unlimited or limited."}}}},
    {"propertyReleaseIds",
     {{{"--property-release-id", "A property release ID (XMP); the first empties the list, each appends."},
       {"--add-property-release-id", "Append a property release ID."},
       {"--remove-property-release-id", "Remove every property release ID equal to this."},
       {"--clear-property-release-ids", "Empty the list of property release IDs."}}}},
    {"digitalImageGuid",
     {{{"--digital-image-guid", "Digital image GUID (XMP): the image's own identifier."}}}},
    {"imageSupplierImageId",
     {{{"--image-supplier-image-id",
        "Image supplier image ID (XMP): the supplier's identifier of the image."}}}},
    {"eventIds",
     {{{"--event-id", "An event identifier (XMP); the first empties the list, each appends."},
       {"--add-event-id", "Append an event identifier."},
       {"--remove-event-id", "Remove every event identifier equal to this."},
       {"--clear-event-ids", "Empty the list of event identifiers."}}}},
    {"maxAvailWidth",
     {{{"--max-avail-width", "Max available width (XMP): the widest version on offer, in pixels."}}}},
    {"maxAvailHeight",
     {{{"--max-avail-height", "Max available height (XMP): the tallest version on offer, in pixels."}}}},
    {"rating", {{{"--rating", "Rating (XMP): 0 to 5 stars."}}}},
}};

// The options of a row of kFields.
constexpr const FieldOptions& OptionsOf(const IptcField& field)
{
    // Matches by address, so the argument must be a reference to an element of kFields; a copy of
    // one, though equal in content, matches no row and falls through to the return after the loop.
    for (const FieldOptions& o : kFieldOptions)
        if (&o.Field() == &field)
            return o;
    return kFieldOptions.front(); // every row has its options (checked below)
}

namespace field_options_detail {

// True when the text names dataset 2:n as "(2:n", n with at least two digits.
constexpr bool NamesDataset(const char* text, unsigned n)
{
    // Holds the text to look for, built up to len characters: "(2:" and at most three digits,
    // which fills all six places. There is no terminator, so len bounds each use.
    char want[6] = {'(', '2', ':'};
    std::size_t len = 3;
    // The hundreds digit is written only when there is one, the tens digit in any case: 5 gives
    // "(2:05", 80 gives "(2:80" and 120 gives "(2:120". n has to stay below 1000, or the first
    // character would not be a digit.
    if (n >= 100)
        want[len++] = static_cast<char>('0' + n / 100);
    want[len++] = static_cast<char>('0' + n / 10 % 10);
    want[len++] = static_cast<char>('0' + n % 10);
    // Tries a match at each character of the text, as the dataset may stand anywhere in the help
    // line.
    for (const char* p = text; *p; ++p) {
        std::size_t i = 0;
        // Cannot run past the end of the text: none of the first len characters of want is a null,
        // so the text's terminator is a mismatch and ends the loop.
        while (i < len && p[i] == want[i])
            ++i;
        // A digit after the match means a longer number: looking for 12, "(2:12" is found in
        // "(2:120)" but the 0 that follows rejects it. Any other character will do, so "(2:55):"
        // and "(2:25);" both count.
        if (i == len && !(p[i] >= '0' && p[i] <= '9'))
            return true;
    }
    return false;
}

// Every row has its options once: a list one for each edit, a text one; a
// row with a dataset names it in the first option's --help line.
constexpr bool EachRowOnce()
{
    // Counts the option rows met for each row of kFields, indexed by the field's place there and
    // not by the place in kFieldOptions.
    std::array<int, kFieldCount> seen{};
    for (const FieldOptions& o : kFieldOptions) {
        const IptcField& f = o.Field();
        // The old count is tested, so the first row for a field passes with 0 and a second fails
        // with 1. No search for fields left out is needed: kFieldOptions has kFieldCount rows, and
        // if no field comes twice, each has come once.
        if (seen[RowOf(f)]++)
            return false;
        // An option must be named exactly where it is expected: the first in any row, the other
        // three in a list row only. "caption" passes with one name and "keywords" with four; a
        // list lacking its clear option fails at e = 3, and a text row with an add option at e =
        // 1.
        for (std::size_t e = 0; e < kListEdits; ++e)
            if ((o.options[e].name != nullptr) != (e == 0 || f.IsList()))
                return false;
        // A dataset of 0 means the field has none, so its help line is not looked at. For the
        // others only the first option is checked; lines such as "Append a keyword." need not
        // repeat the number.
        if (f.dataset != 0 && !NamesDataset(o.options[0].help, f.dataset))
            return false;
    }
    return true;
}

} // namespace field_options_detail

// Evaluated while compiling, so a mismatch between the two tables stops the build instead of
// showing up as a wrong option at run time.
static_assert(field_options_detail::EachRowOnce(), "a row of the field table has no options, or wrong ones");

} // namespace norvane::cli
