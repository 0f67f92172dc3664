// SPDX-License-Identifier: MIT
#include "mwg_sync.h"

#include "xmp_text.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace meta {

namespace {

// Plans how edited fields go into a photo's XMP packets and Exif text tags, and hands back the new
// bytes in an MwgResult. LoadXmp reads a packet with the toolkit, the text reader or both;
// PlanMwgSync edits the text form and reads the result back to prove that nothing else moved. It
// then compares what readers would find in XMP with the wanted values, which decides
// digestCurrent, and last updates the Exif tags that differ. A refusal ends the plan midway, so
// the refusal has to be looked at before the packets are used. MwgPick and ReadXmpValues serve the
// choice and reading of values.
constexpr const char* kDc = "http://purl.org/dc/elements/1.1/";

// Compares the characters and not the pointers, since equal literals need not share an address;
// neither name may be null.
bool Is(const XmpProperty& p, const char* ns, const char* name)
{
    return std::strcmp(p.ns, ns) == 0 && std::strcmp(p.name, name) == 0;
}

bool IsDigit(char c)
{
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
    // Sorted copies keep duplicates, so {a, b} equals {b, a} but {a, a} differs from {a}.
    std::vector<std::string> a = f.before, b = f.after;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a != b;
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
    // "20240131" becomes "2024-01-31"; anything that is not exactly eight digits passes through as
    // it is. Only the shape is checked, so month 99 would be converted too.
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
        // In a Seq the order carries meaning, so {Ann, Bo} and {Bo, Ann} disagree; for the other
        // lists it is sorted away.
        if (form != XmpForm::Seq) {
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
        }
        return a == b;
    }
    // A single-valued field is judged by its first value, and a present but empty text agrees with
    // no value.
    const std::string want = iim.empty() ? std::string() : ForXmp(f.property, iim.front());
    if (xmp.text == want)
        return true;
    // XMP may add a time that the wanted date lacks: "2024-01-31T10:00:00" agrees with "20240131".
    // The size test comes first, so that the character behind the date exists.
    return form == XmpForm::Date && !want.empty() && xmp.text.size() > want.size() &&
           xmp.text.compare(0, want.size(), want) == 0 && xmp.text[want.size()] == 'T';
}

MwgSource MwgPick(bool exifNonBlank, bool iimHas, bool xmpHas, DigestState digest)
{
    if (exifNonBlank)
        return MwgSource::Exif;
    if (digest == DigestState::NoIim)
        return xmpHas ? MwgSource::Xmp : MwgSource::None;
    // In the remaining digest states XMP is passed over in favour of the IIM, and a field the IIM
    // lacks then gives None even if XMP has one.
    if (xmpHas && (digest == DigestState::Absent || digest == DigestState::Matches))
        return MwgSource::Xmp;
    return iimHas ? MwgSource::Iim : MwgSource::None;
}

LoadedXmp LoadXmp(std::string_view bytes, bool asText)
{
    LoadedXmp p;
    p.bytes = bytes;
    p.toolkitStatus = p.toolkit.Parse(bytes);
    // The text reader also steps in when the toolkit fails, which is what makes the lenient
    // reading possible.
    if (asText || p.toolkitStatus != MetaStatus::Ok)
        p.textStatus = p.text.Load(bytes);
    return p;
}

XmpReading ReadXmpValues(const LoadedXmp& packet, const std::vector<XmpProperty>& properties)
{
    XmpReading r;
    if (packet.toolkitStatus == MetaStatus::Ok) {
        r.readable = true;
        // values[k] answers properties[k]; PlanMwgSync indexes by that order.
        for (const XmpProperty& p : properties)
            r.values.push_back(packet.toolkit.Read(p));
        return r;
    }
    // Here values stays empty, so a caller has to test readable before indexing it.
    if (packet.textStatus != MetaStatus::Ok)
        return r;
    r.readable = r.lenient = true;
    for (const XmpProperty& p : properties)
        r.values.push_back(packet.text.Read(p));
    return r;
}

XmpReading ReadXmpValues(std::string_view bytes, const std::vector<XmpProperty>& properties)
{
    // With false, the text form is loaded only if the toolkit cannot read the packet.
    return ReadXmpValues(LoadXmp(bytes, false), properties);
}

namespace {

std::vector<std::string> XmpItemsFor(const MwgField& f)
{
    if (f.list || f.property.form == XmpForm::Seq || f.property.form == XmpForm::Bag)
        return f.after;
    if (f.after.empty())
        return {};
    // Only the first value is used, with a date put into its dashed form.
    return {ForXmp(f.property, f.after.front())};
}

// Whether the edited packet, read by the toolkit, holds every property
// that was not edited exactly as before, and the edited ones as asked.
bool EditKept(const XmpPacket& before, const LoadedXmp& edited, const std::vector<const MwgField*>& written)
{
    if (edited.toolkitStatus != MetaStatus::Ok)
        return false;
    const XmpPacket& after = edited.toolkit;
    const auto others = [&](const XmpPacket& p) {
        std::vector<XmpNode> nodes = p.Nodes();
        // A schema's own node (no path) comes and goes with its first
        // property, a structure with its first member and its last (the
        // members the edit did not touch are compared one by one).
        std::erase_if(nodes, [&](const XmpNode& n) {
            return n.path.empty() || std::any_of(written.begin(), written.end(), [&](const MwgField* f) {
                       return XmpPacket::IsUnder(n, f->property) || XmpPacket::IsHolderOf(n, f->property);
                   });
        });
        return nodes;
    };
    // The lists are compared in order, so an edit that reordered untouched nodes would fail as
    // well.
    if (others(before) != others(after))
        return false;
    // XmpAgrees and not plain equality, so that a bag in another order still counts as written.
    return std::all_of(written.begin(), written.end(),
                       [&](const MwgField* f) { return XmpAgrees(after.Read(f->property), *f, f->after); });
}

// The same for a packet only the lenient reading reads: every mapped
// property as before, the edited ones as asked.
bool LenientEditKept(const XmpText& before, const LoadedXmp& edited, const std::vector<MwgField>& fields,
                     const std::vector<const MwgField*>& written)
{
    if (edited.textStatus != MetaStatus::Ok)
        return false;
    const XmpText& after = edited.text;
    for (const MwgField& f : fields) {
        // Finds the field by its address, which works because written points into this same
        // vector.
        const bool isWritten = std::find(written.begin(), written.end(), &f) != written.end();
        if (isWritten ? !XmpAgrees(after.Read(f.property), f, f.after)
                      : !(after.Read(f.property) == before.Read(f.property)))
            return false;
    }
    return true;
}

} // namespace

std::string NewPacketOfFields(const std::vector<MwgField>& fields)
{
    std::vector<XmpNewValue> values;
    // Takes every filled field, changed or not, because a new packet has no earlier content to
    // rely on.
    for (const MwgField& f : fields)
        if (!f.after.empty())
            values.push_back({f.property, XmpItemsFor(f)});
    return NewXmpPacket(values);
}

MwgResult PlanMwgSync(const std::vector<std::string_view>& packets,
                      std::optional<std::string_view> exifPayload, const std::vector<MwgField>& fields,
                      const MwgOptions& options)
{
    std::vector<LoadedXmp> loaded;
    // Loading runs before the other overload's try block is entered, so running out of memory has
    // to be caught here.
    try {
        for (std::string_view p : packets)
            loaded.push_back(LoadXmp(p));
    } catch (const std::bad_alloc&) {
        MwgResult r;
        r.refusal = MetaStatus::OutOfMemory;
        return r;
    }
    return PlanMwgSync(loaded, exifPayload, fields, options);
}

MwgResult PlanMwgSync(const std::vector<LoadedXmp>& packets, std::optional<std::string_view> exifPayload,
                      const std::vector<MwgField>& fields, const MwgOptions& options)
{
    MwgResult r;
    try {
        // XMP: each changed field into every packet that holds it, as text.
        std::vector<bool> byToolkit(packets.size(), false), readable(packets.size(), false);
        r.packets.resize(packets.size());
        for (std::size_t i = 0; i < packets.size(); ++i) {
            const MetaStatus t = packets[i].toolkitStatus, l = packets[i].textStatus;
            // Kept apart from an unreadable packet: with replaceUnreadable set, a mere lack of
            // memory would otherwise get the packet replaced.
            if (t == MetaStatus::OutOfMemory || l == MetaStatus::OutOfMemory) {
                r.refusal = MetaStatus::OutOfMemory;
                return r;
            }
            byToolkit[i] = t == MetaStatus::Ok;
            // Edits go through the text form, so a packet that only the toolkit can read counts as
            // unreadable here.
            readable[i] = l == MetaStatus::Ok;
            if (!readable[i])
                r.packets[i].status = MetaStatus::XmpUnparsable;
        }
        // What each packet holds after the plan: read once more only where
        // it was edited.
        std::vector<LoadedXmp> edited(packets.size());
        // A member goes where its structure's property stands: written into
        // another packet, the structure would hide that one's other members
        // from readers who take each property from the last packet.
        const auto holds = [&](std::size_t i, const XmpProperty& p) {
            const std::string_view path = p.name;
            // Cuts a member path down to its structure: "A/b" and "A[1]" both give "A", and a
            // plain name stays whole. The string has to outlive holder, which takes its c_str().
            const std::string top(path.substr(0, path.find_first_of("[/")));
            const XmpProperty holder{p.ns, top.c_str(), p.form};
            return byToolkit[i] ? packets[i].toolkit.Has(holder) : packets[i].text.Has(holder);
        };
        // packets.size() stands for none, an index the loop below never reaches.
        std::size_t lastReadable = packets.size();
        for (std::size_t i = 0; i < packets.size(); ++i)
            if (readable[i])
                lastReadable = i;

        for (std::size_t i = 0; i < packets.size(); ++i) {
            XmpPacketPlan& plan = r.packets[i];
            const auto refuse = [&](MetaStatus s) {
                r.refusal = s;
                r.refusedPacket = i;
                return r;
            };
            if (!readable[i]) {
                if (!options.replaceUnreadable)
                    continue;
                // The replacement carries all filled fields, since what the unreadable packet held
                // cannot be carried over.
                std::vector<XmpNewValue> values;
                for (const MwgField& f : fields)
                    if (!f.after.empty())
                        values.push_back({f.property, XmpItemsFor(f)});
                plan.bytes = NewXmpPacket(values);
                if (plan.bytes.size() > options.maxPacket)
                    return refuse(MetaStatus::XmpTooLarge);
                plan.changed = plan.replaced = true;
                edited[i] = LoadXmp(plan.bytes, false);
                continue;
            }
            std::vector<const MwgField*> written;
            // The edits go into a copy, because holds and the check after the edit still need the
            // packet as it was.
            XmpText text = packets[i].text;
            for (const MwgField& f : fields) {
                if (!Changed(f))
                    continue;
                bool anyHolds = false;
                for (std::size_t k = 0; k < packets.size(); ++k)
                    anyHolds = anyHolds || (readable[k] && holds(k, f.property));
                // A field held only by packet 0 of three is written there alone; one held by none
                // goes into the last readable packet, whose values win for readers.
                if (!holds(i, f.property) && (anyHolds || i != lastReadable))
                    continue;
                if (const MetaStatus s = text.Set(f.property, XmpItemsFor(f)); s != MetaStatus::Ok)
                    return refuse(s);
                written.push_back(&f);
            }
            // plan.changed stays unset, and the later reading uses the packet as loaded.
            if (written.empty())
                continue;
            if (const MetaStatus s = text.Write(plan.bytes, options.maxPacket, options.keepPacketSize);
                s != MetaStatus::Ok)
                return refuse(s);
            // The text form is asked for only when the toolkit could not read the original, as
            // LenientEditKept then needs it.
            edited[i] = LoadXmp(plan.bytes, !byToolkit[i]);
            if (byToolkit[i] ? !EditKept(packets[i].toolkit, edited[i], written)
                             : !LenientEditKept(packets[i].text, edited[i], fields, written))
                return refuse(MetaStatus::XmpEditNotKept);
            plan.changed = true;
        }

        // What readers take from XMP after the save: each property from the
        // last packet that holds it.
        bool allReadable = true;
        std::vector<XmpReading> readings;
        std::vector<XmpProperty> props;
        for (const MwgField& f : fields)
            props.push_back(f.property);
        for (std::size_t i = 0; i < packets.size(); ++i) {
            readings.push_back(ReadXmpValues(r.packets[i].changed ? edited[i] : packets[i], props));
            allReadable = allReadable && readings.back().readable;
        }
        // Besides its meaning, this test guards the indexing below: an unreadable packet's reading
        // has no values. All fields are compared, so one the user left alone is listed too if XMP
        // already disagreed with it.
        if (!packets.empty() && allReadable) {
            for (std::size_t k = 0; k < fields.size(); ++k) {
                XmpValue seen;
                for (const XmpReading& reading : readings)
                    if (reading.values[k].present)
                        seen = reading.values[k];
                if (!XmpAgrees(seen, fields[k], fields[k].after))
                    r.disagreeing.push_back(fields[k].label);
            }
        }
        // A packet that cannot be read may hold anything: the digest stays.
        r.digestCurrent = packets.empty() || (allReadable && r.disagreeing.empty());
        // Exif: a changed field whose non-blank tag shows something else.
        if (exifPayload) {
            ExifIfd0 exif;
            r.exifStatus = exif.Walk(*exifPayload);
            if (r.exifStatus == MetaStatus::OutOfMemory) {
                r.refusal = r.exifStatus;
                return r;
            }
            // Exif that cannot be walked is no refusal: exifStatus says so, and the XMP plan
            // stands.
            if (r.exifStatus == MetaStatus::Ok) {
                for (const MwgField& f : fields) {
                    const std::optional<ExifTextTag> tag = ExifTagFor(f.property);
                    if (!tag || !Changed(f))
                        continue;
                    const ExifText old = exif.Read(*tag);
                    // A list of creators reaches Artist with its first name only.
                    const std::string value = f.after.empty() ? std::string() : f.after.front();
                    // An absent or blank tag is left alone, because MwgPick takes Exif only when
                    // it is not blank and so it hides nothing.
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
                if (r.exifChanged)
                    r.exif = exif.Payload();
            }
        }
    } catch (const std::bad_alloc&) {
        // Drops the half-made plan, so that nobody can take part of it for the whole.
        r = MwgResult{};
        r.refusal = MetaStatus::OutOfMemory;
    }
    return r;
}

} // namespace meta
