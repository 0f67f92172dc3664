// SPDX-License-Identifier: MIT
#include "edits.h"

#include <algorithm>

#include "digital_source_types.h"
#include "fail.h"
#include "field_checks.h"
#include "text_codec.h"

namespace norvane::ops {

namespace {

bool IsDateField(const IptcField* f)
{
    return f->xmp.form == XmpForm::Date;
}

std::vector<std::string> Shown(const CStringArray& list)
{
    std::vector<std::string> items;
    for (const auto& item : list)
        items.push_back(BytesToText(item.View()));
    return items;
}

} // namespace

bool CheckEditValue(Edit& edit, const std::string& where, std::string* error)
{
    if (edit.field->values == FieldValues::DigitalSourceType && edit.action == EditAction::SetText &&
        !edit.value.empty()) {
        const DigitalSourceType* t = FindDigitalSourceType(edit.value);
        if (!t)
            return Fail(error, where + edit.value + " is no digital source type; the codes are " +
                                   DigitalSourceTypeCodes() + ", or each one's URI " +
                                   std::string(kDigitalSourceTypeUri) + "CODE");
        edit.value = std::string(kDigitalSourceTypeUri) + std::string(t->code);
        return true;
    }
    if (!IsDateField(edit.field) || edit.action != EditAction::SetText)
        return true;
    // An input's XMP date (exiftool's "2005:09:29 16:51:00+02:00") carries
    // its time, which 2:55 does not hold: the date is the field's.
    if (edit.fromInput && edit.value.size() > 10 && (edit.value[10] == ' ' || edit.value[10] == 'T'))
        edit.value.resize(10);
    std::string stored;
    if (!NormalizeIimDate(edit.value, stored))
        return Fail(error, where + edit.value + " is no date (CCYYMMDD, CCYY-MM-DD or CCYY:MM:DD)");
    edit.value = std::move(stored);
    return true;
}

bool ApplyEdits(const std::vector<Edit>& edits, CIptcData& record)
{
    const CIptcData before = record;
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
            for (int i = list.GetSize() - 1; i >= 0; --i)
                if (list[i] == value)
                    list.RemoveAt(i);
            break;
        case EditAction::Clear: list.RemoveAll(); break;
        case EditAction::SetText: break;
        }
    }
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
            if (v.item < 0) {
                old = after.Text(row) == before.Text(row);
            } else {
                const CStringArray& was = before.Items(row);
                old = std::find(was.begin(), was.end(), after.Items(row)[v.item]) != was.end();
            }
        }
        if (!old)
            warnings.push_back(Describe(v));
    }
    return warnings;
}

} // namespace norvane::ops
