// SPDX-License-Identifier: MIT
// The XMP and Exif code over arbitrary bytes, taken both as an XMP packet
// and as the payload of an Exif APP1 segment. What parses takes edits and
// is written; what is written parses again and reads back the edits; an
// Exif update keeps the data walkable and within one segment, reads back,
// and only grows the data; a refused one changes nothing. The seeds in corpus/meta are packets and
// Exif data that exiftool wrote into the test photos (exiftool -b -XMP,
// exiftool -b -EXIF).
//
// The same bytes go through the save's own path: the lenient reading of
// the packet's text and its edits in place: unedited, it writes the bytes
// back; an edit reads back; the plan of a save of one or two such packets
// refuses or gives packets that read again (the plan itself checks with
// the toolkit that no other property changed). A member of a structure is
// read by the text as the toolkit reads it, and its edits are ones the
// toolkit keeps.
#include <cstdint>
#include <string>
#include <string_view>

#include "exif_ifd0.h"
#include "fuzz_check.h"
#include "md5.h"
#include "mwg_sync.h"
#include "text_codec.h"
#include "xmp_packet.h"
#include "xmp_text.h"

namespace {

using meta::MetaStatus;
using meta::XmpForm;
using meta::XmpProperty;

constexpr const char* kDc = "http://purl.org/dc/elements/1.1/";
constexpr const char* kPs = "http://ns.adobe.com/photoshop/1.0/";
const XmpProperty kProps[] = {
    {kDc, "description", XmpForm::LangAlt}, {kDc, "title", XmpForm::LangAlt},
    {kDc, "rights", XmpForm::LangAlt},      {kDc, "creator", XmpForm::Seq},
    {kDc, "subject", XmpForm::Bag},         {kPs, "City", XmpForm::Text},
    {kPs, "DateCreated", XmpForm::Date},    {kPs, "SupplementalCategories", XmpForm::Bag},
};
// Members of a structure and of an array's first structure, as the toolkit's
// paths name them.
constexpr const char* kCore = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
constexpr const char* kPlus = "http://ns.useplus.org/ldf/xmp/1.0/";
const XmpProperty kMembers[] = {
    {kCore, "CreatorContactInfo/Iptc4xmpCore:CiEmailWork", XmpForm::Text},
    {kCore, "CreatorContactInfo/Iptc4xmpCore:CiUrlWork", XmpForm::Text},
    {kPlus, "Licensor[1]/plus:LicensorURL", XmpForm::Text},
};

void FuzzXmp(std::string_view bytes)
{
    meta::XmpPacket packet;
    const MetaStatus parsed = packet.Parse(bytes);
    FUZZ_CHECK(meta::MetaStatusMessage(parsed)[0] != '\0');
    FUZZ_CHECK(packet.Parsed() == (parsed == MetaStatus::Ok));
    if (parsed != MetaStatus::Ok)
        return;
    for (const auto& p : kProps)
        FUZZ_CHECK(packet.Read(p).present == packet.Has(p));

    // A value drawn from the input itself, so that it reaches every byte
    // the checks let through. The toolkit may refuse an edit of a property
    // of some odd shape; then that edit is not looked for afterwards.
    const std::string tail(bytes.substr(bytes.size() / 2, 40));
    const bool tailOk = packet.SetText(kProps[5], tail) == MetaStatus::Ok;
    const bool captionOk = packet.SetText(kProps[0], "New caption") == MetaStatus::Ok;
    const bool keywordsOk = packet.SetItems(kProps[4], {"one", "two"}) == MetaStatus::Ok;
    const bool creatorOk = packet.SetText(kProps[3], "Ann") == MetaStatus::Ok;
    const bool removedOk = packet.Remove(kProps[6]) == MetaStatus::Ok;

    std::string out;
    const MetaStatus written = packet.Serialize(out);
    if (written == MetaStatus::XmpTooLarge || written == MetaStatus::XmpSerializeFailed)
        return;
    FUZZ_CHECK(written == MetaStatus::Ok);
    FUZZ_CHECK(out.size() <= meta::kMaxXmpPacket);

    meta::XmpPacket again;
    FUZZ_CHECK(again.Parse(out) == MetaStatus::Ok);
    if (captionOk)
        FUZZ_CHECK(again.Read(kProps[0]).text == "New caption");
    if (keywordsOk)
        FUZZ_CHECK((again.Read(kProps[4]).items == std::vector<std::string>{"one", "two"}));
    if (creatorOk)
        FUZZ_CHECK((again.Read(kProps[3]).items == std::vector<std::string>{"Ann"}));
    if (removedOk)
        FUZZ_CHECK(!again.Has(kProps[6]));
    if (tailOk && !tail.empty())
        FUZZ_CHECK(again.Read(kProps[5]).present);
}

void FuzzXmpText(std::string_view bytes)
{
    meta::XmpText text;
    const MetaStatus loaded = text.Load(bytes);
    FUZZ_CHECK(text.Loaded() == (loaded == MetaStatus::Ok));
    if (loaded != MetaStatus::Ok)
        return;
    for (const auto& p : kProps)
        FUZZ_CHECK(text.Read(p).present == text.Has(p));

    // Unchanged, the packet is written back byte for byte.
    std::string same;
    FUZZ_CHECK(text.Write(same, bytes.size()) == MetaStatus::Ok);
    FUZZ_CHECK(same == bytes);

    const std::string tail(bytes.substr(bytes.size() / 2, 40));
    const std::vector<std::vector<std::string>> values = {{"New caption"}, {"one", "two"}, {tail}, {}};
    for (std::size_t i = 0; i < std::size(kProps); ++i) {
        meta::XmpText edited = text;
        const auto& v = values[i % values.size()];
        if (edited.Set(kProps[i], v) != MetaStatus::Ok)
            continue;
        std::string out;
        if (edited.Write(out, 1 << 20) != MetaStatus::Ok)
            continue;
        meta::XmpText again;
        FUZZ_CHECK(again.Load(out) == MetaStatus::Ok);
        const meta::XmpValue read = again.Read(kProps[i]);
        const bool list = kProps[i].form == XmpForm::Seq || kProps[i].form == XmpForm::Bag;
        if (v.empty())
            FUZZ_CHECK(!read.present);
        else if (list)
            FUZZ_CHECK(read.items == v);
        else
            FUZZ_CHECK(read.text == v.front());
    }

    // A member: set, then removed, it reads back so. Where the toolkit reads
    // the packet's properties as the text does and finds some (not, say, in
    // a packet whose x:xmpmeta it does not know, which it reads as empty),
    // it reads the member as the text does too, and a member edit as the
    // edit was meant, every other node as before: the plan's own check
    // never refuses it as not kept.
    meta::XmpPacket toolkit;
    // (Where the packet is not UTF-8 the toolkit reads the stray bytes as
    // Latin-1 and the text keeps them as they are: a value may differ.)
    bool agrees = IsValidUtf8(bytes) && toolkit.Parse(bytes) == MetaStatus::Ok && !toolkit.Nodes().empty();
    for (const auto& p : kProps)
        agrees = agrees && text.Read(p) == toolkit.Read(p);
    for (const XmpProperty& m : kMembers) {
        FUZZ_CHECK(text.Read(m).present == text.Has(m));
        if (agrees)
            FUZZ_CHECK(text.Read(m) == toolkit.Read(m));
        meta::XmpText edited = text;
        for (const std::vector<std::string>& v :
             {std::vector<std::string>{tail}, std::vector<std::string>{}}) {
            if (edited.Set(m, v) != MetaStatus::Ok)
                break;
            std::string out;
            FUZZ_CHECK(edited.Write(out, 1 << 20) == MetaStatus::Ok);
            meta::XmpText again;
            FUZZ_CHECK(again.Load(out) == MetaStatus::Ok);
            const meta::XmpValue read = again.Read(m);
            FUZZ_CHECK(read.present == !v.empty());
            if (!v.empty())
                FUZZ_CHECK(read.text == v.front());
        }
        if (!agrees)
            continue;
        for (const std::vector<std::string>& v :
             {std::vector<std::string>{"a@example.no"}, std::vector<std::string>{}}) {
            const meta::MwgField f{"m", m, false,
                                   v.empty() ? std::vector<std::string>{"x"} : std::vector<std::string>{}, v};
            const meta::MwgResult r =
                meta::PlanMwgSync(std::vector<std::string_view>{bytes}, std::nullopt, {f});
            FUZZ_CHECK(r.refusal != MetaStatus::XmpEditNotKept);
        }
    }

    // A save's plan over the packet, and over it twice.
    std::vector<meta::MwgField> fields;
    for (std::size_t i = 0; i < std::size(kProps); ++i) {
        const bool list = kProps[i].form == XmpForm::Seq || kProps[i].form == XmpForm::Bag;
        fields.push_back({"f", kProps[i], list, {}, i % 2 ? std::vector<std::string>{"a", "b"} : values[0]});
    }
    for (const std::vector<std::string_view>& packets :
         {std::vector<std::string_view>{bytes}, std::vector<std::string_view>{bytes, bytes}}) {
        const meta::MwgResult r = meta::PlanMwgSync(packets, std::nullopt, fields);
        if (r.refusal != MetaStatus::Ok)
            continue;
        FUZZ_CHECK(r.packets.size() == packets.size());
        for (const meta::XmpPacketPlan& plan : r.packets) {
            if (!plan.changed)
                continue;
            FUZZ_CHECK(plan.bytes.size() <= meta::kMaxXmpPacket);
            meta::XmpText again;
            FUZZ_CHECK(again.Load(plan.bytes) == MetaStatus::Ok);
        }
    }
}

void FuzzExif(std::string_view payload)
{
    meta::ExifIfd0 exif;
    const MetaStatus walked = exif.Walk(payload);
    FUZZ_CHECK(meta::MetaStatusMessage(walked)[0] != '\0');
    if (walked != MetaStatus::Ok)
        return;
    const std::string values[] = {"x", std::string(payload.substr(0, 30)), std::string(300, 'v')};
    int n = 0;
    for (auto tag :
         {meta::ExifTextTag::ImageDescription, meta::ExifTextTag::Artist, meta::ExifTextTag::Copyright}) {
        const std::string before = exif.Payload();
        const meta::ExifText old = exif.Read(tag);
        const std::string& value = values[n++ % 3];
        const MetaStatus updated = exif.Update(tag, value);
        if (updated != MetaStatus::Ok) {
            FUZZ_CHECK(exif.Payload() == before);
            continue;
        }
        const std::string& after = exif.Payload();
        FUZZ_CHECK(after.size() >= before.size());
        FUZZ_CHECK(after.size() <= meta::kMaxExifPayload);
        FUZZ_CHECK(after.compare(0, 14, before, 0, 14) == 0); // the signature and the TIFF header
        meta::ExifIfd0 again;
        FUZZ_CHECK(again.Walk(after) == MetaStatus::Ok);
        FUZZ_CHECK(again.Read(tag).value == value);
        if (tag == meta::ExifTextTag::Copyright)
            FUZZ_CHECK(again.Read(tag).editor == old.editor);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FuzzXmp(bytes);
    FuzzXmpText(bytes);
    FuzzExif(bytes);
    FuzzExif(std::string("Exif\0\0", 6) + std::string(bytes));
    (void)meta::Md5(data, size);
    return 0;
}
