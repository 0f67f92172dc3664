// SPDX-License-Identifier: MIT
// What a save writes besides the IPTC block, so that every reader sees the
// edit (the Metadata Working Group's rules; meta/mwg_sync.h):
//
//   XMP     each field the user changed goes into its property (the field
//           table's XMP column) of the file's XMP packet: the first APP1
//           segment behind "http://ns.adobe.com/xap/1.0/\0" before SOS.
//           Unchanged fields leave XMP alone; a file without XMP gets none.
//   Exif    a changed caption, by-line or copyright also goes into a
//           non-blank IFD0 ImageDescription, Artist or Copyright that shows
//           something else (the first APP1 segment behind "Exif\0\0").
//   digest  resource 0x0425, the MD5 of the block's datasets. Added or
//           updated when XMP and the new IIM agree on every field; a
//           present one is also updated when it matched the old block
//           (readers took XMP, which holds every change too) or the file
//           has no XMP. Otherwise it is left: a stale digest stays stale,
//           an absent one absent, and a current one turns stale with the
//           IIM change, so that readers take the IIM where XMP could not
//           be written.
//
// A packet or an Exif IFD0 that cannot be read is left byte for byte and
// the save goes on, with a note in the outcome.
#include <algorithm>
#include <cstring>

#include "block_walk.h"
#include "iptc_fields.h"
#include "md5.h"
#include "mwg_sync.h"
#include "save_plan.h"
#include "text_codec.h"

namespace {

constexpr BYTE kResourceDigest[2] = {0x04, 0x25};
constexpr std::size_t kDigestBytes = 16;

std::vector<std::string> Items(const CString& v)
{
    if (v.IsEmpty())
        return {};
    return {BytesToText(v.View())};
}

std::vector<std::string> Items(const CStringArray& list)
{
    std::vector<std::string> out;
    for (const auto& item : list)
        out.push_back(BytesToText(item.View()));
    return out;
}

std::vector<meta::MwgField> Fields(const CIptcData& before, const CIptcData& after)
{
    std::vector<meta::MwgField> fields;
    for (const auto& f : kTextFields)
        fields.push_back({f.label, f.xmp, false, Items(before.*f.member), Items(after.*f.member)});
    for (const auto& f : kListFields)
        fields.push_back({f.label, f.xmp, true, Items(before.*f.member), Items(after.*f.member)});
    return fields;
}

// A segment with a new payload: length field, signature, body.
Splice SegmentSplice(const App1Segment& app, std::string_view signature, std::string_view body)
{
    const std::size_t length = 2 + signature.size() + body.size();
    Splice s;
    s.cut = app.lengthAt;
    s.resume = app.end;
    s.bytes.reserve(length);
    s.bytes += static_cast<char>(length >> 8);
    s.bytes += static_cast<char>(length & 0xFF);
    s.bytes.append(signature).append(body);
    return s;
}

IptcStatus FromMeta(meta::MetaStatus s)
{
    switch (s) {
    case meta::MetaStatus::XmpTooLarge: return IptcStatus::XmpTooLarge;
    case meta::MetaStatus::ExifTooLarge: return IptcStatus::ExifTooLarge;
    case meta::MetaStatus::OutOfMemory: return IptcStatus::OutOfMemory;
    default: return IptcStatus::XmpNotWritten;
    }
}

// "8BIM" 04 25, an empty name, size 16, the digest.
std::string DigestResource(const meta::Md5Digest& md5)
{
    std::string r("8BIM\x04\x25\0\0\0\0\0\x10", 12);
    r.append(reinterpret_cast<const char*>(md5.data()), md5.size());
    return r;
}

// Where the digest's 16 bytes are: found by walking the Photoshop
// resources in order, each
//
//   "8BIM"  id(2)  name-length(1) name [pad to even]  size(4)  data [pad]
//
// to the end of the payload, so that bytes which only look like a resource
// (inside another one's data) are never taken for it. The walk must also
// meet the IPTC resource where the scan found it (blockAt, the low half of
// its size; 0 when there is none yet): else the two disagree about a
// broken payload. Such payloads and a digest of another size are left
// alone.
enum class DigestPlace { Found, Absent, Unwalkable };

DigestPlace FindDigest(const ByteCursor& payload, std::size_t blockAt, std::size_t& dataAt,
                       std::string_view& stored)
{
    ByteCursor c = payload;
    if (!c.StartsWith(kPhotoshopSignature, kPhotoshopSignatureSize) || !c.Skip(kPhotoshopSignatureSize))
        return DigestPlace::Unwalkable;
    bool found = false, metBlock = blockAt == 0;
    while (c.Remaining() > 0) {
        // A few zero bytes of padding may end the payload.
        if (c.Remaining() < 4 && c.StartsWith("\0\0\0", c.Remaining()))
            break;
        std::uint16_t id = 0, sizeHigh = 0, sizeLow = 0;
        BYTE nameLength = 0;
        if (!c.StartsWith("8BIM", 4) || !c.Skip(4) || !c.U16be(id) || !c.U8(nameLength) ||
            !c.Skip(nameLength + ((1 + nameLength) & 1)) || !c.U16be(sizeHigh))
            return DigestPlace::Unwalkable;
        const std::size_t lowAt = c.Offset();
        if (!c.U16be(sizeLow))
            return DigestPlace::Unwalkable;
        const std::size_t size = (std::size_t{sizeHigh} << 16) | sizeLow;
        if (id == ((kResourceIptc[0] << 8) | kResourceIptc[1]) && lowAt == blockAt)
            metBlock = true;
        if (id == ((kResourceDigest[0] << 8) | kResourceDigest[1])) {
            if (found || size != kDigestBytes)
                return DigestPlace::Unwalkable;
            dataAt = c.Offset();
            if (!ByteCursor(c).Bytes(kDigestBytes, stored))
                return DigestPlace::Unwalkable;
            found = true;
        }
        if (!c.Skip(size))
            return DigestPlace::Unwalkable;
        if ((size & 1) && c.Remaining() > 0)
            c.Skip(1);
    }
    if (!metBlock)
        return DigestPlace::Unwalkable;
    return found ? DigestPlace::Found : DigestPlace::Absent;
}

// What the digest should do. A present digest is updated when the file
// has no XMP, when XMP and the new IIM agree, or when it matched the old
// block (readers took XMP and, every change being in XMP too, still
// should); otherwise it is left, stale as the IIM change makes it, so that
// readers take the IIM. An absent digest is added only when XMP and IIM
// agree.
struct DigestRule {
    bool update = false; // a present one
    bool add = false;    // an absent one
    meta::Md5Digest oldBlock{};
    bool oldKnown = false;
};

// Makes the digest current: in place when the payload holds one, else a
// new resource at the payload's end (or the new segment's).
IptcStatus PlanDigest(const BlockSite& site, const DigestRule& rule, SavePlan& plan)
{
    const meta::Md5Digest md5 = meta::Md5(plan.insert.get() + plan.datasetsAt, plan.datasetsSize);
    const std::string resource = DigestResource(md5);
    if (!site.payload) {
        // A new segment: the resource goes behind the IPTC one, inside it.
        if (!rule.add)
            return IptcStatus::Saved;
        const std::size_t length =
            ((std::size_t{plan.insert.get()[2]} << 8) | plan.insert.get()[3]) + resource.size();
        if (length > kMaxField)
            return IptcStatus::SegmentTooLarge;
        HeapBytes grown(static_cast<BYTE*>(heap::Alloc(plan.insertSize + resource.size())));
        if (!grown)
            return IptcStatus::OutOfMemory;
        std::memcpy(grown.get(), plan.insert.get(), plan.insertSize);
        std::memcpy(grown.get() + plan.insertSize, resource.data(), resource.size());
        grown.get()[2] = static_cast<BYTE>(length >> 8);
        grown.get()[3] = static_cast<BYTE>(length & 0xFF);
        plan.insert = std::move(grown);
        plan.insertSize += resource.size();
        return IptcStatus::Saved;
    }
    std::size_t dataAt = 0;
    std::string_view stored;
    const DigestPlace place =
        FindDigest(*site.payload, site.oldBlock ? site.oldBlock->Offset() : 0, dataAt, stored);
    if (place == DigestPlace::Unwalkable)
        return IptcStatus::Saved;
    if (place == DigestPlace::Found) {
        const bool matchedOld =
            rule.oldKnown && stored == std::string_view(reinterpret_cast<const char*>(rule.oldBlock.data()),
                                                        rule.oldBlock.size());
        if (!rule.update && !matchedOld)
            return IptcStatus::Saved;
        // The walk and the scan that found the block may disagree about a
        // broken payload: a digest that runs into the new block is left.
        const bool apart = plan.cut == plan.resume
                               ? plan.cut <= dataAt || plan.cut >= dataAt + kDigestBytes
                               : plan.resume <= dataAt || plan.cut >= dataAt + kDigestBytes;
        if (!apart)
            return IptcStatus::Saved;
        Splice s;
        s.cut = dataAt;
        s.resume = dataAt + kDigestBytes;
        s.bytes.assign(reinterpret_cast<const char*>(md5.data()), md5.size());
        plan.extra.push_back(std::move(s));
        return IptcStatus::Saved;
    }
    if (!rule.add)
        return IptcStatus::Saved;
    // Behind the payload's last resource, on an even offset as resources are.
    const std::size_t newPayload = (plan.patchLength ? plan.newLength : site.payload->Remaining() + 2) - 2;
    const std::size_t pad = newPayload & 1;
    const std::size_t length = newPayload + 2 + pad + resource.size();
    if (length > kMaxField)
        return IptcStatus::SegmentTooLarge;
    Splice s;
    s.cut = s.resume = site.payload->End();
    s.bytes.assign(pad, '\0');
    s.bytes += resource;
    plan.extra.push_back(std::move(s));
    plan.patchAt = site.payload->Offset() - 2;
    plan.patchLength = true;
    plan.newLength = length;
    return IptcStatus::Saved;
}

} // namespace

IptcStatus PlanMetadata(const CIptcData& record, const ImageView& image, const BlockSite& site,
                        SavePlan& plan, ULONGLONG& offset)
{
    try {
        CIptcData before;
        if (site.oldBlock)
            WalkBlock(*site.oldBlock, &before);

        App1Segment xmp, exif;
        const bool hasXmp = FindApp1(image, kXmpSignature, xmp) == IptcStatus::Loaded;
        const bool hasExif = FindApp1(image, kExifSignature, exif) == IptcStatus::Loaded;
        const meta::MwgResult r = meta::PlanMwgSync(
            hasXmp ? std::optional<std::string_view>(xmp.body) : std::nullopt,
            hasExif ? std::optional<std::string_view>(std::string_view(
                          exif.body.data() - kExifSignature.size(), exif.body.size() + kExifSignature.size()))
                    : std::nullopt,
            Fields(before, record));
        if (r.refusal != meta::MetaStatus::Ok) {
            offset = r.refusal == meta::MetaStatus::ExifTooLarge ? exif.lengthAt : xmp.lengthAt;
            return FromMeta(r.refusal);
        }
        if (hasXmp && r.xmpStatus != meta::MetaStatus::Ok)
            plan.notes.push_back(IptcStatus::XmpLeftAlone);
        if (hasExif && r.exifStatus != meta::MetaStatus::Ok)
            plan.notes.push_back(IptcStatus::ExifLeftAlone);
        if (r.xmpChanged)
            plan.extra.push_back(SegmentSplice(xmp, kXmpSignature, r.xmp));
        if (r.exifChanged)
            plan.extra.push_back(SegmentSplice(exif, {}, r.exif));
        const bool readable = hasXmp && r.xmpStatus == meta::MetaStatus::Ok;
        const bool agree = readable && r.disagreeing.empty();
        DigestRule rule;
        rule.update = !hasXmp || agree;
        rule.add = agree;
        if (site.oldBlock && readable) {
            ByteCursor old = *site.oldBlock;
            std::uint16_t D = 0;
            std::string_view datasets;
            if (old.U16be(D) && old.Bytes(D, datasets)) {
                rule.oldBlock =
                    meta::Md5(reinterpret_cast<const std::uint8_t*>(datasets.data()), datasets.size());
                rule.oldKnown = true;
            }
        }
        return PlanDigest(site, rule, plan);
    } catch (const std::bad_alloc&) {
        return IptcStatus::OutOfMemory;
    }
}
