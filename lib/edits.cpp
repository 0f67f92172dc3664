// SPDX-License-Identifier: MIT
#include "edits.h"

#include <algorithm>

#include "fail.h"
#include "field_checks.h"
#include "text_codec.h"
#include "vocabularies.h"

namespace norvane::ops {

namespace {

// Checks edits and applies them to a record. CheckEditValue comes first for each edit, because it
// rewrites the value in place into the form the field stores, such as a term's URI or a bare date.
// ApplyEdits then changes the record edit by edit and tells whether it ended up different.
// LengthWarnings takes the record from before and after those edits and reports just the overlong
// values that the edits brought in.
bool IsDateField(const IptcField* f)
{
    return f->xmp.form == XmpForm::Date;
}

bool IsNumberField(const IptcField* f)
{
    return f->values == FieldValues::WholeNumber || f->values == FieldValues::Rating;
}

// Digits only, as XMP's integers are written (no sign, no spaces); a rating
// one digit of 0 to 5.
bool IsNumberOf(const IptcField& f, const std::string& text)
{
    // The empty test is needed because all_of holds for an empty text. Nine digits at most keeps
    // the number, 999999999 at the highest, within a 32-bit int.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // "5" passes, while "6" and "05" do not.
    return f.values != FieldValues::Rating || (text.size() == 1 && text[0] <= '5');
}

std::vector<std::string> Shown(const CStringArray& list)
{
    std::vector<std::string> items;
    for (const auto& item : list)
        items.push_back(BytesToText(item.View()));
    return items;
}

} // namespace

// At most one of three rules judges a value: vocabulary, number or date. An empty text skips the
// first two, so it can clear such a field, but a date field's empty text still goes through
// NormalizeIimDate.
bool CheckEditValue(Edit& edit, const std::string& where, std::string* error)
{
    const Vocabulary* vocabulary = VocabularyOf(edit.field->values);
    if (vocabulary && edit.action == EditAction::SetText && !edit.value.empty()) {
        const VocabularyTerm* t = vocabulary->Find(edit.value);
        // With no term to build a URI from, a newer term's URI stays exactly as given.
        if (!t && vocabulary->IsNewerTermUri(edit.value))
            return true;
        if (!t)
            return Fail(error, where + edit.value + " is no " + std::string(vocabulary->what) +
                                   "; the codes are " + vocabulary->Codes() + ", or each one's URI " +
                                   std::string(vocabulary->uri) + "CODE");
        // A code and a URI both end up as the term's URI, so the record holds one spelling.
        edit.value = vocabulary->Uri(*t);
        return true;
    }
    if (IsNumberField(edit.field) && edit.action == EditAction::SetText && !edit.value.empty()) {
        if (!IsNumberOf(*edit.field, edit.value))
            return Fail(error, where + edit.value +
                                   (edit.field->values == FieldValues::Rating ? " is no rating (0 to 5)"
                                                                              : " is no whole number"));
        return true;
    }
    if (!IsDateField(edit.field) || edit.action != EditAction::SetText)
        return true;
    // An input's XMP date (exiftool's "2005:09:29 16:51:00+02:00") carries
    // its time, which 2:55 does not hold: the date is the field's.
    if (edit.fromInput && edit.value.size() > 10 && (edit.value[10] == ' ' || edit.value[10] == 'T'))
        edit.value.resize(10);
    // Kept apart from edit.value so that the message can still quote the refused text. From an
    // input, "2005:09:29 16:51:00+02:00" is cut to "2005:09:29" and stored as "20050929".
    std::string stored;
    if (!NormalizeIimDate(edit.value, stored))
        return Fail(error, where + edit.value + " is no date (CCYYMMDD, CCYY-MM-DD or CCYY:MM:DD)");
    edit.value = std::move(stored);
    return true;
}

bool ApplyEdits(const std::vector<Edit>& edits, CIptcData& record)
{
    const CIptcData before = record;
    // Lists that a Replace has emptied in this call, by address. On a list holding "x", Replace
    // "a" then Replace "b" leaves "a" and "b", since the second finds the list here and just
    // appends.
    std::vector<CStringArray*> replaced;
    for (const auto& e : edits) {
        const std::size_t row = RowOf(*e.field);
        if (!e.field->IsList()) {
            if (e.action != EditAction::SetText)
                continue;
            CString& value = record.Text(row);
            // As show prints it.
            if (e.fromInput && BytesToText(value.View()) == e.value)
                continue;
            value = CString(e.value);
            continue;
        }
        CStringArray& list = record.Items(row);
        const CString value(e.value);
        switch (e.action) {
        case EditAction::SetList: {
            // The whole list is compared in order, so the same items in another order are written
            // anew.
            if (e.fromInput && Shown(list) == e.items)
                break;
            list.RemoveAll();
            for (const auto& item : e.items)
                list.Add(CString(item));
            break;
        }
        case EditAction::Replace:
            if (std::find(replaced.begin(), replaced.end(), &list) == replaced.end()) {
                list.RemoveAll();
                replaced.push_back(&list);
            }
            list.Add(value);
            break;
        case EditAction::Add: list.Add(value); break;
        case EditAction::Remove:
            // Backwards, so that RemoveAt shifts just the items already looked at and of two equal
            // neighbours neither is missed.
            for (int i = list.GetSize() - 1; i >= 0; --i)
                if (list[i] == value)
                    list.RemoveAt(i);
            break;
        case EditAction::Clear: list.RemoveAll(); break;
        case EditAction::SetText: break;
        }
    }
    // Compares the end states, so an Add undone by a later Remove counts as no change.
    return !(record == before);
}

std::vector<std::string> LengthWarnings(const CIptcData& before, const CIptcData& after)
{
    std::vector<std::string> warnings;
    for (const OverlongValue& v : OverlongValues(after)) {
        // A value that was there already is the file's, not this edit's.
        bool old = false;
        for (std::size_t row = 0; row < kFieldCount; ++row) {
            if (kFields[row].dataset != v.dataset)
                continue;
            // A negative item marks a text field's value; otherwise it is the index in the list
            // after the edits.
            if (v.item < 0) {
                old = after.Text(row) == before.Text(row);
            } else {
                const CStringArray& was = before.Items(row);
                // Sought by value and not by index, because edits may have moved the item within
                // its list.
                old = std::find(was.begin(), was.end(), after.Items(row)[v.item]) != was.end();
            }
        }
        if (!old)
            warnings.push_back(Describe(v));
    }
    return warnings;
}

} // namespace norvane::ops
