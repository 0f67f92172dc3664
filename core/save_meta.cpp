// SPDX-License-Identifier: MIT
// What a save writes besides the IPTC block, so that every reader sees the
// edit (the Metadata Working Group's rules; meta/mwg_sync.h):
//
//   XMP     each field the user changed (against what readers saw: the
//           IIM reconciled with XMP and Exif, xmp_fields.h) goes into its
//           property (the field table's XMP column) in every XMP packet
//           that holds it (APP1 segments behind
//           "http://ns.adobe.com/xap/1.0/\0" before SOS), or into the last
//           packet when none does. The packet's text is edited where the
//           property stands; every other byte stays, its padding gives or
//           takes the difference. Unchanged fields leave XMP alone; a file
//           without XMP gets none.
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
//           be written. The digest is one more edit of the joined
//           Photoshop data (save_photoshop.cpp lays it out with the block's),
//           so it may stand in any of its segments.
//
// A packet that can be read neither by the XMP toolkit nor leniently, or an
// Exif IFD0 that cannot be walked, is left byte for byte and the save goes
// on, with a note in the outcome. A packet whose edit would change any
// other property as the toolkit reads it refuses the save.
#include <algorithm>
#include <cstring>

#include "be_bytes.h"
#include "block_walk.h"
#include "iptc_fields.h"
#include "md5.h"
#include "mwg_sync.h"
#include "outcome.h"
#include "save_meta.h"
#include "text_codec.h"
#include "xmp_fields.h"

namespace {

constexpr BYTE kResourceDigest[2] = {0x04, 0x25};
constexpr std::size_t kDigestBytes = 16;

std::vector<meta::MwgField> Fields(const CIptcData& before, const CIptcData& after)
{
    std::vector<meta::MwgField> fields;
    for (std::size_t row = 0; row < kFieldCount; ++row) {
        const IptcField& f = kFields[row];
        fields.push_back(
            {f.label, FieldProperties()[row], f.IsList(), XmpItems(before, row), XmpItems(after, row)});
    }
    return fields;
}

// Why the XMP or Exif side refused the save, as the save's outcome. Every
// reason is named, so that a new one cannot pass unseen.
IptcStatus FromMeta(meta::MetaStatus s)
{
    switch (s) {
    case meta::MetaStatus::XmpTooLarge: return IptcStatus::XmpTooLarge;
    case meta::MetaStatus::ExifTooLarge: return IptcStatus::ExifTooLarge;
    case meta::MetaStatus::OutOfMemory: return IptcStatus::OutOfMemory;
    case meta::MetaStatus::XmpShapeNotText:
    case meta::MetaStatus::XmpEditNotKept: return IptcStatus::XmpNotEditable;
    case meta::MetaStatus::Ok: // not a refusal: the caller does not ask
    case meta::MetaStatus::XmpToolkitUnavailable:
    case meta::MetaStatus::XmpUnparsable:
    case meta::MetaStatus::XmpAltTextAmbiguous:
    case meta::MetaStatus::XmpNotParsed:
    case meta::MetaStatus::XmpUnknownNamespace:
    case meta::MetaStatus::XmpValueNotUtf8:
    case meta::MetaStatus::XmpValueHasNul:
    case meta::MetaStatus::XmpValueReserved:
    case meta::MetaStatus::XmpValueNotXml:
    case meta::MetaStatus::XmpEditFailed:
    case meta::MetaStatus::XmpSerializeFailed:
    case meta::MetaStatus::ExifNotTiff:
    case meta::MetaStatus::ExifUnwalkable:
    case meta::MetaStatus::ExifNotWalked:
    case meta::MetaStatus::ExifTagAbsent:
    case meta::MetaStatus::ExifNotText:
    case meta::MetaStatus::ExifValueHasNul: return IptcStatus::XmpNotWritten;
    }
    return IptcStatus::XmpNotWritten;
}

// "8BIM" 04 25, an empty name, size 16, the digest.
std::string DigestResource(const meta::Md5Digest& md5)
{
    std::string r("8BIM\x04\x25\0\0", 8);
    AppendBe32(r, md5.size());
    r.append(reinterpret_cast<const char*>(md5.data()), md5.size());
    return r;
}

// Where the digest's 16 bytes are in the joined Photoshop data: found by
// the resource walk (jpeg_format.h), so that bytes which only look like a
// resource (inside another one's data) are never taken for it, in data
// that walks to its end. The walk must also meet the IPTC resource where
// the scan found it (blockAt, the low half of its size; 0 when there is
// none yet): else the two disagree about a broken data. Such data and a
// digest of another size are left alone.
enum class DigestPlace { Found, Absent, Unwalkable };

DigestPlace FindDigest(const ByteCursor& data, std::size_t blockAt, std::size_t& dataAt,
                       std::string_view& stored)
{
    constexpr std::uint16_t kIptc = (kResourceIptc[0] << 8) | kResourceIptc[1];
    constexpr std::uint16_t kDigest = (kResourceDigest[0] << 8) | kResourceDigest[1];
    ResourceWalk walk(data);
    bool found = false, metBlock = blockAt == 0;
    for (PhotoshopResource r; walk.Next(r);) {
        if (r.id == kIptc && r.sizeLowAt == blockAt)
            metBlock = true;
        if (r.id != kDigest)
            continue;
        ByteCursor digest(data.Image(), r.dataAt);
        if (found || r.size != kDigestBytes || !digest.Bytes(kDigestBytes, stored))
            return DigestPlace::Unwalkable;
        dataAt = r.dataAt;
        found = true;
    }
    if (walk.How() != ResourceWalk::Ended::End || !metBlock)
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

// Whether a digest edit at `at` (removing removed bytes) keeps clear of
// edit e, and goes behind it when both stand at one offset. The walk and
// the scan that found the block may disagree about broken data: a digest
// that runs into the new block is left.
bool Clear(std::size_t at, std::size_t removed, const EditList::Edit& e)
{
    if (removed == 0)
        return e.removed == 0 || at < e.at || at >= e.at + e.removed;
    if (e.removed == 0)
        return e.at <= at || e.at >= at + removed;
    return at + removed <= e.at || e.at + e.removed <= at;
}

// Puts bytes at `at` of the joined data in place of removed ones, as one
// more edit in order of at; left out when it would clash with another.
Step AddDigestEdit(std::size_t at, std::size_t removed, std::string_view bytes, EditList& edits)
{
    for (const EditList::Edit& e : edits.Edits())
        if (!Clear(at, removed, e))
            return {};
    return Added(edits.Add(at, removed, bytes));
}

// Makes the digest current: in place when the data holds one, else a new
// resource at the end of the data (which the IPTC edit may have grown).
Step PlanDigest(const PhotoshopData& ps, BlockPlan& site, const DigestRule& rule)
{
    EditList& edits = site.edits;
    const meta::Md5Digest md5 = meta::Md5(site.datasets, site.datasetsSize);
    const ByteCursor data(ps.data);
    std::size_t dataAt = 0;
    std::string_view stored;
    const DigestPlace place = FindDigest(data, site.oldBlock ? site.oldBlock->Offset() : 0, dataAt, stored);
    if (place == DigestPlace::Unwalkable)
        return {};
    if (place == DigestPlace::Found) {
        const bool matchedOld =
            rule.oldKnown && stored == std::string_view(reinterpret_cast<const char*>(rule.oldBlock.data()),
                                                        rule.oldBlock.size());
        if (!rule.update && !matchedOld)
            return {};
        return AddDigestEdit(dataAt, kDigestBytes,
                             std::string_view(reinterpret_cast<const char*>(md5.data()), md5.size()), edits);
    }
    if (!rule.add)
        return {};
    // Behind the last resource, on an even offset as resources are.
    std::string resource(edits.NewSize(ps.data.size) & 1, '\0');
    resource += DigestResource(md5);
    return AddDigestEdit(ps.data.size, 0, resource, edits);
}

} // namespace

Step PlanMetadata(const CIptcData& record, const PhotoLayout& layout, BlockPlan& site, SavePlan& plan,
                  ULONGLONG& offset, bool replaceUnreadableXmp)
{
    try {
        // What readers saw before: the old block's IIM reconciled with the
        // file's XMP and Exif, as the load reads it. A change is a field
        // the record holds otherwise.
        CIptcData before;
        if (site.oldBlock) { // the old blocks as the load reads them
            (void)WalkBlock(*site.oldBlock, &before);
            (void)WalkLaterBlocks(ByteCursor(layout.Photoshop().data), *site.oldBlock, before);
        }
        PhotoSources sources;
        (void)ReconcileLayout(before, site.oldBlock.has_value(), layout, sources);

        const std::vector<KeptPiece>& xmp = layout.XmpPackets();
        const KeptPiece& exif = layout.Exif();
        const bool hasXmp = !xmp.empty();
        // A field of XMP alone needs a packet: a photo without one is given
        // one, holding it and every field the IIM has, so that readers of
        // either agree. A field IIM holds too needs none, as the sixteen,
        // unless the kind keeps no IIM.
        bool created = false;
        if (!hasXmp)
            for (std::size_t row = 0; row < kFieldCount; ++row)
                if ((kFields[row].dataset == 0 || !layout.KeepsIim()) && !before.SameRow(record, row))
                    created = true;
        if (created)
            if (Step s = layout.PlanNewXmp(meta::NewPacketOfFields(Fields(before, record)), plan, offset);
                s.Failed())
                return s;
        const bool hasExif = layout.ExifFound().Ok();
        const meta::MwgResult r = meta::PlanMwgSync(
            layout.LoadedPackets(true), hasExif ? std::optional<std::string_view>(exif.body) : std::nullopt,
            Fields(before, record),
            meta::MwgOptions{replaceUnreadableXmp, layout.MaxXmpPacket(), layout.KeepsXmpSize()});
        if (r.refusal != meta::MetaStatus::Ok) {
            offset = r.refusal == meta::MetaStatus::ExifTooLarge ? exif.at
                     : r.refusedPacket < xmp.size()              ? xmp[r.refusedPacket].at
                                                                 : 0;
            return FromMeta(r.refusal);
        }
        bool leftAlone = false, written = false;
        for (std::size_t i = 0; i < xmp.size(); ++i) {
            if (r.packets[i].status != meta::MetaStatus::Ok && !r.packets[i].changed)
                leftAlone = true;
            written = written || r.packets[i].changed;
            if (r.packets[i].changed)
                if (Step s = layout.PlanXmp(i, r.packets[i].bytes, plan); s.Failed())
                    return s;
        }
        // A field that only XMP holds, changed, and no packet that takes it:
        // a save would say it went through with the value nowhere.
        if (leftAlone && !written)
            for (std::size_t row = 0; row < kFieldCount; ++row)
                if (kFields[row].dataset == 0 && !before.SameRow(record, row)) {
                    offset = xmp.front().at;
                    return IptcStatus::XmpFieldNotWritten;
                }
        if (leftAlone)
            plan.notes.push_back(IptcStatus::XmpLeftAlone);
        if (hasExif && r.exifStatus != meta::MetaStatus::Ok)
            plan.notes.push_back(IptcStatus::ExifLeftAlone);
        if (r.exifChanged)
            if (Step s = layout.PlanExif(r.exif, plan); s.Failed())
                return s;
        const bool readable = hasXmp && !leftAlone;
        const bool agree = readable && r.disagreeing.empty();
        DigestRule rule;
        rule.update = !hasXmp || agree;
        rule.add = agree || created;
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
        return PlanDigest(layout.Photoshop(), site, rule);
    } catch (const std::bad_alloc&) {
        return IptcStatus::OutOfMemory;
    }
}
