// SPDX-License-Identifier: MIT
#include "edits.h"

#include <algorithm>

#include "digital_source_types.h"
#include "fail.h"
#include "field_checks.h"
#include "text_codec.h"

namespace norvane::ops {

namespace {

bool IsDateField(const FieldRef& f)
{
    return f.text && f.text->member == &CIptcData::m_strDateCreated;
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
    if (edit.field.more && edit.field.more->values == FieldValues::DigitalSourceType &&
        edit.action == EditAction::SetText && !edit.value.empty()) {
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
        if (e.field.text) {
            CString& value = record.*(e.field.text->member);
            if (e.fromInput && BytesToText(value.View()) == e.value)
                continue;
            value = CString(e.value);
            continue;
        }
        if (e.field.more && e.action == EditAction::SetText) {
            CStringArray& items = record.m_saMore[e.field.MoreRow()];
            // As show prints it: an empty dataset shows as no value.
            if (e.fromInput && TextOf(record, e.field) == e.value)
                continue;
            items.RemoveAll();
            if (!e.value.empty())
                items.Add(CString(e.value));
            continue;
        }
        CStringArray& list =
            e.field.more ? record.m_saMore[e.field.MoreRow()] : record.*(e.field.list->member);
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
    for (const auto& f : kTextFields)
        if (!(record.*f.member == before.*f.member))
            return true;
    for (const auto& f : kListFields)
        if (!(record.*f.member == before.*f.member))
            return true;
    return record.m_saMore != before.m_saMore;
}

std::vector<std::string> UnwrittenChanges(const CIptcData& before, const CIptcData& after)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < kMoreFields.size(); ++i)
        if (!kMoreFields[i].IsWritten() && !(before.m_saMore[i] == after.m_saMore[i]))
            lines.push_back(std::string(kMoreFields[i].key) + ": " + kMoreFields[i].label +
                            " is read but not written by this version; the photo is left as it was");
    return lines;
}

std::vector<std::string> LengthWarnings(const CIptcData& before, const CIptcData& after)
{
    std::vector<std::string> warnings;
    for (const OverlongValue& v : OverlongValues(after)) {
        // A value that was there already is the file's, not this edit's.
        bool old = false;
        for (const auto& f : kTextFields)
            if (v.item < 0 && f.dataset == v.dataset)
                old = after.*f.member == before.*f.member;
        for (const auto& f : kListFields)
            if (v.item >= 0 && f.dataset == v.dataset) {
                const CStringArray& was = before.*f.member;
                old = std::find(was.begin(), was.end(), (after.*f.member)[v.item]) != was.end();
            }
        for (std::size_t m = 0; m < kMoreFields.size(); ++m)
            if (kMoreFields[m].dataset == v.dataset) {
                const CStringArray& was = before.m_saMore[m];
                const CString& now = after.m_saMore[m][v.item < 0 ? 0 : v.item];
                old = std::find(was.begin(), was.end(), now) != was.end();
            }
        if (!old)
            warnings.push_back(Describe(v));
    }
    return warnings;
}

} // namespace norvane::ops
