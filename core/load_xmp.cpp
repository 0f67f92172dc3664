// SPDX-License-Identifier: MIT
// Reading the record's fields from the file's XMP packet.
#include <algorithm>
#include <cstring>
#include <new>

#include "file.h"
#include "file_head.h"
#include "jpeg_format.h"
#include "load_reads.h"
#include "mwg_sync.h"
#include "text_codec.h"
#include "xmp_fields.h"

std::vector<std::string> XmpItems(const CString& v)
{
    if (v.IsEmpty())
        return {};
    return {BytesToText(v.View())};
}

std::vector<std::string> XmpItems(const CStringArray& list)
{
    std::vector<std::string> out;
    for (const auto& item : list)
        out.push_back(BytesToText(item.View()));
    return out;
}

namespace {

XmpFields FieldsOf(const App1Segment& xmp)
{
    XmpFields out;
    out.hasPacket = true;
    meta::XmpPacket packet;
    if (packet.Parse(xmp.body) != meta::MetaStatus::Ok)
        return out;
    out.readable = true;
    for (std::size_t i = 0; i < kTextFields.size(); ++i)
        out.text[i] = packet.Read(kTextFields[i].xmp);
    for (std::size_t i = 0; i < kListFields.size(); ++i)
        out.lists[i] = packet.Read(kListFields[i].xmp);
    return out;
}

} // namespace

XmpFields ReadXmpFields(const ImageView& image)
{
    App1Segment xmp;
    if (FindApp1(image, kXmpSignature, xmp).Failed())
        return XmpFields{};
    return FieldsOf(xmp);
}

BOOL LoadXmpFields(CString strPath, XmpFields& fields, IptcOutcome* pOutcome)
{
    CFile file;
    CFileException error;
    if (!file.Open(strPath, CFile::modeRead, &error)) {
        if (error.m_cause == CFileException::notRegularFile)
            return Report(pOutcome, IptcStatus::NotRegularFile);
        return Report(pOutcome, OutcomeWithError(IptcStatus::CannotOpen, error.m_lOsError));
    }
    try {
        // The packet stands before the scan: the head is read as the load
        // reads it (its start, then the segments' headers, and all of the
        // file only where the walk meets what the head left out).
        const ULONGLONG length = file.GetLength();
        if (length > kMaxFileBytes)
            return Report(pOutcome, IptcStatus::FileTooLarge);
        FileHead head;
        if (const Step read = head.ReadStart(file, length); read.Failed())
            return Report(pOutcome, read.Stop());
        App1Segment xmp;
        Step s = FindApp1(head.View(), kXmpSignature, xmp);
        for (int step = 0; s.Is(IptcStatus::NeedMore) && step < 2; ++step) {
            const Step more = step == 0 ? head.ReadToScan(file, WalksLookInto) : head.ReadAll(file);
            if (more.Failed())
                return Report(pOutcome, more.Stop());
            const ImageView view = head.View();
            s = FindApp1(view, kXmpSignature, xmp);
            if (!s.Is(IptcStatus::NeedMore) && view.MetHole())
                s = IptcStatus::NeedMore;
        }
        fields = s.Ok() ? FieldsOf(xmp) : XmpFields{};
        return Report(pOutcome, IptcStatus::Loaded);
    } catch (const CFileException& e) {
        return Report(pOutcome, FileFailure(IptcStatus::ReadFailed, e));
    } catch (const std::bad_alloc&) {
        return Report(pOutcome, IptcStatus::OutOfMemory);
    }
}

std::vector<XmpDifference> XmpDiffering(const XmpFields& fields, const CIptcData& record)
{
    std::vector<XmpDifference> differing;
    if (!fields.readable)
        return differing;
    for (std::size_t i = 0; i < kTextFields.size(); ++i) {
        const auto& f = kTextFields[i];
        const meta::MwgField m{f.label, f.xmp, false, {}, XmpItems(record.*f.member)};
        if (fields.text[i].present && !meta::XmpAgrees(fields.text[i], m, m.after))
            differing.push_back({f.label, &fields.text[i]});
    }
    for (std::size_t i = 0; i < kListFields.size(); ++i) {
        const auto& f = kListFields[i];
        const meta::MwgField m{f.label, f.xmp, true, {}, XmpItems(record.*f.member)};
        if (fields.lists[i].present && !meta::XmpAgrees(fields.lists[i], m, m.after))
            differing.push_back({f.label, &fields.lists[i]});
    }
    return differing;
}
