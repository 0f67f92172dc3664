// SPDX-License-Identifier: MIT
// The record as readers see it: the IIM the load read, reconciled with the
// file's XMP packets and Exif by the Metadata Working Group's rules.
#include <algorithm>
#include <cstring>
#include <new>

#include "block_walk.h"
#include "md5.h"
#include "outcome.h"
#include "photo_container.h"
#include "text_codec.h"
#include "xmp_fields.h"

// An empty value becomes no items at all, not one empty item, so a cleared field is compared as a
// field without a value.
std::vector<std::string> XmpItems(const CString& v)
{
    if (v.IsEmpty())
        return {};
    return {BytesToText(v.View())};
}

// Keeps the list's order and its empty items: {"a", "", "b"} gives three items, unlike the
// single-value overload, which drops an empty value.
std::vector<std::string> XmpItems(const CStringArray& list)
{
    std::vector<std::string> out;
    for (const auto& item : list)
        out.push_back(BytesToText(item.View()));
    return out;
}

std::vector<std::string> XmpItems(const CIptcData& record, std::size_t row)
{
    return kFields[row].IsList() ? XmpItems(record.Items(row)) : XmpItems(record.Text(row));
}

namespace {

constexpr std::uint16_t kIptcId = 0x0404, kDigestId = 0x0425;
constexpr std::size_t kDigestBytes = 16;

// The stored digest against the block's MD5. The resources are walked one
// behind the other from the start of the data, so that bytes which only
// look like a resource are never taken for one.
meta::DigestState DigestOf(const PhotoshopData& ps)
{
    ResourceWalk walk{ByteCursor(ps.data)};
    std::string_view block, stored;
    auto look = [&](const PhotoshopResource& r) {
        if (r.id == kIptcId && block.empty()) {
            std::uint16_t D = 0;
            ByteCursor b(ps.data, r.sizeLowAt);
            if (b.U16be(D))
                b.Bytes(std::min<std::size_t>(D, b.Remaining()), block);
        } else if (r.id == kDigestId && r.size == kDigestBytes && stored.empty()) {
            ByteCursor(ps.data, r.dataAt).Bytes(kDigestBytes, stored);
        }
    };
    // The resources met, up to where the walk ends, the one cut off there
    // included.
    for (PhotoshopResource r; walk.Next(r);)
        look(r);
    if (PhotoshopResource r; walk.Cut(r))
        look(r);
    if (stored.empty())
        return meta::DigestState::Absent;
    const meta::Md5Digest md5 = meta::Md5(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
    return std::memcmp(stored.data(), md5.data(), kDigestBytes) == 0 ? meta::DigestState::Matches
                                                                     : meta::DigestState::Stale;
}

bool IsDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An XMP date (CCYY, CCYY-MM, CCYY-MM-DD, a time behind) in IIM's form,
// with 00 for what it leaves out; anything else as it stands.
std::string XmpDateToIim(const std::string& x)
{
    const std::string_view v(x);
    if (v.size() >= 4 && IsDigits(v.substr(0, 4))) {
        std::string out(v.substr(0, 4));
        if (v.size() == 4)
            return out + "0000";
        if (v.size() >= 7 && v[4] == '-' && IsDigits(v.substr(5, 2))) {
            out += v.substr(5, 2);
            if (v.size() == 7)
                return out + "00";
            if (v.size() >= 10 && v[7] == '-' && IsDigits(v.substr(8, 2)) && (v.size() == 10 || v[10] == 'T'))
                return out + std::string(v.substr(8, 2));
        }
    }
    return x;
}

struct Side {
    bool has = false;
    std::vector<std::string> items;
};

// One field: what each source holds, which one readers take, and what the
// record then shows. Returns the items to show when they are not the IIM's.
FieldOrigin Weigh(const IptcField& f, bool list, const std::vector<std::string>& iim,
                  const meta::XmpValue& xmp, const Side& exif, meta::DigestState digest, bool& useXmp,
                  bool& useExif)
{
    FieldOrigin o;
    o.iim = iim;
    o.iimHas = !iim.empty();
    o.xmpHas = xmp.present;
    if (xmp.present) {
        if (list || !xmp.items.empty())
            o.xmp = xmp.items;
        else if (!xmp.text.empty())
            o.xmp = {f.xmp.form == XmpForm::Date ? XmpDateToIim(xmp.text) : xmp.text};
    }
    o.exifHas = exif.has;
    o.exif = exif.items;
    const bool exifNonBlank = exif.has && !exif.items.empty() && !meta::IsBlank(exif.items.front());
    o.from = meta::MwgPick(exifNonBlank, o.iimHas, o.xmpHas, digest);
    // A value that stops at IIM's limit where XMP goes on from it was cut
    // short by IIM: readers take XMP's.
    if (!list && o.from == meta::MwgSource::Iim && o.xmpHas && !o.xmp.empty() &&
        iim.front().size() == f.maxBytes && o.xmp.front().size() > f.maxBytes &&
        o.xmp.front().compare(0, f.maxBytes, iim.front()) == 0)
        o.from = meta::MwgSource::Xmp;
    const meta::MwgField m{f.label, f.xmp, list, {}, iim};
    const bool xmpAgrees = meta::XmpAgrees(xmp, m, iim);
    const bool exifAgrees = !exifNonBlank || (iim.size() == 1 && exif.items.front() == iim.front());
    useXmp = o.from == meta::MwgSource::Xmp && !xmpAgrees;
    useExif = o.from == meta::MwgSource::Exif && !exifAgrees;
    o.differs = (o.xmpHas && o.iimHas && !xmpAgrees) || (exifNonBlank && o.iimHas && !exifAgrees) ||
                (exifNonBlank && o.xmpHas && !o.xmp.empty() && o.xmp.front() != exif.items.front()) ||
                (digest != meta::DigestState::NoIim && !o.iimHas && (useXmp || useExif));
    return o;
}

// The prefix the toolkit knows a namespace of the more fields by, for the
// path of a member.
const char* PrefixOf(const char* ns)
{
    return std::strcmp(ns, kXmpPlus) == 0 ? "plus" : "Iptc4xmpCore";
}

} // namespace

const std::vector<meta::XmpProperty>& FieldProperties()
{
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        for (const auto& f : kFields) {
            std::string path = f.xmp.name;
            if (f.place == XmpPlace::MemberOfFirstItem)
                path += "[1]";
            if (f.member)
                path += std::string("/") + PrefixOf(f.xmp.ns) + ":" + f.member;
            out.push_back(std::move(path));
        }
        return out;
    }();
    static const std::vector<meta::XmpProperty> props = [] {
        std::vector<meta::XmpProperty> out;
        for (std::size_t i = 0; i < kFieldCount; ++i)
            out.push_back({kFields[i].xmp.ns, paths[i].c_str(), kFields[i].xmp.form});
        return out;
    }();
    return props;
}

Step ReconcileImage(CIptcData& record, bool hasIim, const ImageView& image, PhotoSources& sources)
{
    const PhotoContainer* container = ContainerOf(image);
    if (!container)
        return IptcStatus::NotJpeg;
    return ReconcileLayout(record, hasIim, *container->Layout(image), sources);
}

Step ReconcileLayout(CIptcData& record, bool hasIim, const PhotoLayout& layout, PhotoSources& sources)
{
    PhotoSources out;
    if (layout.XmpFound().Is(IptcStatus::NeedMore))
        return IptcStatus::NeedMore;
    const std::vector<KeptPiece>& packets = layout.XmpPackets();
    const Step exifFound = layout.ExifFound();
    if (exifFound.Is(IptcStatus::NeedMore))
        return IptcStatus::NeedMore;
    const KeptPiece& exifSegment = layout.Exif();
    out.digest = meta::DigestState::NoIim;
    if (hasIim && layout.PhotoshopFound().Ok())
        out.digest = DigestOf(layout.Photoshop());
    if (layout.Image().MetHole())
        return IptcStatus::NeedMore;

    // XMP as readers take it: each property from the last packet that
    // holds it.
    const std::vector<meta::XmpProperty>& props = FieldProperties();
    std::vector<meta::XmpValue> seen(props.size());
    out.packets = packets.size();
    for (const meta::XmpReading& r : layout.XmpReadings(props)) {
        if (!r.readable) {
            ++out.unreadable;
            continue;
        }
        out.lenient += r.lenient ? 1 : 0;
        for (std::size_t k = 0; k < props.size(); ++k)
            if (r.values[k].present)
                seen[k] = r.values[k];
    }

    meta::ExifIfd0 exif;
    const bool exifRead = exifFound.Ok() && exif.Walk(exifSegment.body) == meta::MetaStatus::Ok;

    CIptcData shown = record;
    out.origins.resize(kFieldCount);
    for (std::size_t row = 0; row < kFieldCount; ++row) {
        const IptcField& f = kFields[row];
        const meta::XmpValue& v = seen[row];
        if (f.dataset == 0) {
            // XMP alone holds it: the packets' value is the field's.
            FieldOrigin& o = out.origins[row];
            o.xmpHas = v.present;
            if (f.IsList()) {
                o.xmp = v.items;
                shown.Items(row).RemoveAll();
                for (const std::string& item : v.items)
                    shown.Items(row).Add(CString(item));
            } else {
                if (!v.text.empty())
                    o.xmp = {v.text};
                shown.Text(row) = CString(v.text);
            }
            continue;
        }
        Side e;
        if (const auto tag = meta::ExifTagFor(f.xmp); tag && exifRead) {
            const meta::ExifText t = exif.Read(*tag);
            e.has = t.present;
            if (t.present)
                e.items = {t.value};
        }
        bool useXmp = false, useExif = false;
        out.origins[row] = Weigh(f, f.IsList(), XmpItems(record, row), v, e, out.digest, useXmp, useExif);
        const FieldOrigin& o = out.origins[row];
        if (f.IsList()) {
            if (useXmp) {
                CStringArray items;
                for (const std::string& item : o.xmp)
                    items.Add(CString(item));
                shown.Items(row) = items;
            }
        } else if (useXmp) {
            shown.Text(row) = o.xmp.empty() ? CString() : CString(o.xmp.front());
        } else if (useExif) {
            shown.Text(row) = CString(o.exif.front());
        }
    }
    record = shown;
    sources = std::move(out);
    return {};
}

Step ReconcileHead(CIptcData& record, bool hasIim, CFile& file, FileHead& head,
                   std::unique_ptr<PhotoLayout>& layout, PhotoSources& sources)
{
    const PhotoContainer* container = ContainerOf(head.StartView());
    if (!container)
        return IptcStatus::NotJpeg;
    if (!layout)
        layout = container->Layout(head.View());
    Step s = ReconcileLayout(record, hasIim, *layout, sources);
    for (int step = 0; s.Is(IptcStatus::NeedMore) && step < 2; ++step) {
        layout.reset(); // its view goes stale with the read
        if (const Step more =
                step == 0 ? head.ReadToScan(file, container->HeadPayloads()) : head.ReadAll(file);
            more.Failed())
            return more;
        layout = container->Layout(head.View());
        s = ReconcileLayout(record, hasIim, *layout, sources);
    }
    return s;
}

std::vector<const char*> DifferingLabels(const PhotoSources& sources)
{
    std::vector<const char*> labels;
    for (std::size_t row = 0; row < sources.origins.size() && row < kFieldCount; ++row)
        if (sources.origins[row].differs)
            labels.push_back(kFields[row].label);
    return labels;
}

const char* SourceName(meta::MwgSource source)
{
    switch (source) {
    case meta::MwgSource::Iim: return "IIM";
    case meta::MwgSource::Xmp: return "XMP";
    case meta::MwgSource::Exif: return "Exif";
    case meta::MwgSource::None: break;
    }
    return "";
}
