// SPDX-License-Identifier: MIT
#include "mwg_sync.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace meta {

namespace {

// Works out which XMP and Exif bytes should follow from a set of edited fields, and returns them
// without storing them anywhere. PlanMwgSync first writes the changed fields into the XMP packet,
// then compares every field with what the packet now holds, and last updates Exif tags that
// already show text. An error that forbids the whole plan goes into refusal and ends it at once,
// when other members may already be filled, so refusal has to be looked at first.
constexpr const char* kDc = "http://purl.org/dc/elements/1.1/";

bool Is(const XmpProperty& p, const char* ns, const char* name)
{
    return std::strcmp(p.ns, ns) == 0 && std::strcmp(p.name, name) == 0;
}

bool IsDigit(char c)
{
    // Plain comparison keeps this independent of the locale and valid for negative char values,
    // which std::isdigit does not accept.
    return c >= '0' && c <= '9';
}

// The value as XMP should hold it.
std::string ForXmp(const XmpProperty& p, const std::string& v)
{
    return p.form == XmpForm::Date ? IimDateToXmp(v) : v;
}

// Whether the user changed the field: a bag's order says nothing.
bool Changed(const MwgField& f)
{
    if (f.property.form != XmpForm::Bag)
        return f.before != f.after;
    // Sorted copies still count duplicates: a, a, b differs from a, b, while b, a equals a, b.
    std::vector<std::string> a = f.before, b = f.after;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a != b;
}

MetaStatus WriteField(XmpPacket& packet, const MwgField& f)
{
    if (f.list || f.property.form == XmpForm::Seq || f.property.form == XmpForm::Bag)
        return packet.SetItems(f.property, f.after);
    // A property with a single value takes the first entry; any further ones are not written.
    return packet.SetText(f.property, f.after.empty() ? std::string() : ForXmp(f.property, f.after.front()));
}

} // namespace

std::optional<ExifTextTag> ExifTagFor(const XmpProperty& p)
{
    if (Is(p, kDc, "description"))
        return ExifTextTag::ImageDescription;
    if (Is(p, kDc, "creator"))
        return ExifTextTag::Artist;
    if (Is(p, kDc, "rights"))
        return ExifTextTag::Copyright;
    return std::nullopt;
}

std::string IimDateToXmp(std::string_view iim)
{
    // Anything but eight digits passes through unchanged; "20240315" becomes "2024-03-15". The
    // month and day are not checked for range.
    if (iim.size() != 8 || !std::all_of(iim.begin(), iim.end(), IsDigit))
        return std::string(iim);
    return std::string(iim.substr(0, 4)) + "-" + std::string(iim.substr(4, 2)) + "-" +
           std::string(iim.substr(6, 2));
}

bool XmpAgrees(const XmpValue& xmp, const MwgField& f, const std::vector<std::string>& iim)
{
    // A missing property agrees only with a field that has no values.
    if (!xmp.present)
        return iim.empty();
    const XmpForm form = f.property.form;
    if (f.list || form == XmpForm::Seq || form == XmpForm::Bag) {
        std::vector<std::string> a = xmp.items, b = iim;
        // Order counts for a Seq only; other lists are compared as sorted copies.
        if (form != XmpForm::Seq) {
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
        }
        return a == b;
    }
    const std::string want = iim.empty() ? std::string() : ForXmp(f.property, iim.front());
    if (xmp.text == want)
        return true;
    // XMP may hold a time as well: "2024-03-15T10:00" agrees with "2024-03-15". The size test
    // comes first, so the index of the 'T' is in range.
    return form == XmpForm::Date && !want.empty() && xmp.text.size() > want.size() &&
           xmp.text.compare(0, want.size(), want) == 0 && xmp.text[want.size()] == 'T';
}

MwgResult PlanMwgSync(std::optional<std::string_view> xmpPacket, std::optional<std::string_view> exifPayload,
                      const std::vector<MwgField>& fields)
{
    MwgResult r;
    try {
        // XMP: each changed field into its property; the rest untouched.
        XmpPacket packet;
        bool xmpReadable = false;
        if (xmpPacket) {
            r.xmpStatus = packet.Parse(*xmpPacket);
            // Only a lack of memory stops the plan here. With any other parse error the XMP is
            // left alone and the Exif part still runs.
            if (r.xmpStatus == MetaStatus::OutOfMemory) {
                r.refusal = r.xmpStatus;
                return r;
            }
            xmpReadable = r.xmpStatus == MetaStatus::Ok;
        }
        if (xmpReadable) {
            bool any = false;
            for (const MwgField& f : fields) {
                if (!Changed(f))
                    continue;
                if (const MetaStatus s = WriteField(packet, f); s != MetaStatus::Ok) {
                    r.refusal = s;
                    return r;
                }
                any = true;
            }
            if (any) {
                if (const MetaStatus s = packet.Serialize(r.xmp); s != MetaStatus::Ok) {
                    r.refusal = s;
                    return r;
                }
                r.xmpChanged = true;
            }
            // Runs after the edits and over unchanged fields too, so a difference that was there
            // before is also reported.
            for (const MwgField& f : fields)
                if (!XmpAgrees(packet.Read(f.property), f, f.after))
                    r.disagreeing.push_back(f.label);
        }
        // A packet that cannot be read may hold anything: the digest stays.
        r.digestCurrent = !xmpPacket || (xmpReadable && r.disagreeing.empty());

        // Exif: a changed field whose non-blank tag shows something else.
        if (exifPayload) {
            ExifIfd0 exif;
            r.exifStatus = exif.Walk(*exifPayload);
            if (r.exifStatus == MetaStatus::OutOfMemory) {
                r.refusal = r.exifStatus;
                return r;
            }
            if (r.exifStatus == MetaStatus::Ok) {
                for (const MwgField& f : fields) {
                    const std::optional<ExifTextTag> tag = ExifTagFor(f.property);
                    if (!tag || !Changed(f))
                        continue;
                    const ExifText old = exif.Read(*tag);
                    // The tag gets the first value only: of two creators, just the first reaches
                    // Artist.
                    const std::string value = f.after.empty() ? std::string() : f.after.front();
                    // Absent or blank tags stay as they are, even when the field now has a value.
                    if (!old.present || IsBlank(old.value) || old.value == value)
                        continue;
                    const MetaStatus s = exif.Update(*tag, value);
                    if (s == MetaStatus::ExifNotText)
                        continue; // not text: no reader shows it as the caption
                    if (s != MetaStatus::Ok) {
                        r.refusal = s;
                        return r;
                    }
                    r.exifChanged = true;
                }
                // Copied once after the loop, so the result holds the updates of all tags
                // together.
                if (r.exifChanged)
                    r.exif = exif.Payload();
            }
        }
    } catch (const std::bad_alloc&) {
        // Drops whatever was filled in so far, so that no half-made plan goes out with the
        // refusal.
        r = MwgResult{};
        r.refusal = MetaStatus::OutOfMemory;
    }
    return r;
}

} // namespace meta
