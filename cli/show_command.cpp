#include <iostream>
#include <nlohmann/json.hpp>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "iptc_data.h"
#include "iptc_fields.h"
#include "text_codec.h"
#include "xmp_fields.h"

namespace norvane::cli {

void ReportFailure(const std::string& file, const std::string& reason)
{
    std::cerr << "norvane-iptc: " << BytesToText(file) << ": " << reason << '\n';
}

void AddShowCommand(CLI::App& app, ShowOptions& options)
{
    auto* show = app.add_subcommand("show", "Print the IPTC caption fields of each FILE.");
    show->add_flag("--json", options.json, "Print one JSON array, one object per FILE.");
    show->add_option("FILE", options.files, "JPEG files to read.")->type_name("")->required();
}

namespace {

nlohmann::ordered_json RecordToJson(const std::string& file, const CIptcData& record, bool hasIptc)
{
    auto j = nlohmann::ordered_json::object();
    j["file"] = BytesToText(file);
    j["ok"] = true;
    j["iptc"] = hasIptc;
    for (const auto& f : kTextFields)
        j[f.key] = BytesToText((record.*f.member).View());
    for (const auto& f : kListFields) {
        auto list = nlohmann::ordered_json::array();
        for (const auto& item : record.*f.member)
            list.push_back(BytesToText(item.View()));
        j[f.key] = std::move(list);
    }
    return j;
}

// A text field's XMP value as one string: an array's items joined as the
// text output joins a list.
std::string XmpText(const meta::XmpValue& v)
{
    if (v.items.empty())
        return v.text;
    std::string out;
    for (const auto& item : v.items)
        out += (out.empty() ? "" : "; ") + item;
    return out;
}

// "xmp": the mapped fields the packet holds, by the fields' keys and types.
nlohmann::ordered_json XmpToJson(const XmpFields& xmp)
{
    auto j = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < kTextFields.size(); ++i)
        if (xmp.text[i].present)
            j[kTextFields[i].key] = XmpText(xmp.text[i]);
    for (std::size_t i = 0; i < kListFields.size(); ++i)
        if (xmp.lists[i].present)
            j[kListFields[i].key] = xmp.lists[i].items;
    return j;
}

// The XMP values that say something else than the IIM ones.
void PrintXmpDiffering(const XmpFields& xmp, const CIptcData& record)
{
    if (xmp.hasPacket && !xmp.readable) {
        std::cout << "XMP: the packet cannot be read\n";
        return;
    }
    for (const char* label : XmpDiffering(xmp, record)) {
        for (std::size_t i = 0; i < kTextFields.size(); ++i)
            if (kTextFields[i].label == label)
                std::cout << "XMP " << label << ": " << XmpText(xmp.text[i]) << '\n';
        for (std::size_t i = 0; i < kListFields.size(); ++i)
            if (kListFields[i].label == label)
                std::cout << "XMP " << label << ": " << XmpText(xmp.lists[i]) << '\n';
    }
}

void PrintText(const std::string& file, const CIptcData& record, bool hasIptc, bool first)
{
    if (!first)
        std::cout << '\n';
    std::cout << "File: " << BytesToText(file) << '\n';
    if (!hasIptc) {
        std::cout << "(no IPTC data)\n";
        return;
    }
    for (const auto& f : kTextFields)
        std::cout << f.label << ": " << BytesToText((record.*f.member).View()) << '\n';
    for (const auto& f : kListFields) {
        std::cout << f.label << ":";
        bool firstItem = true;
        for (const auto& item : record.*f.member) {
            std::cout << (firstItem ? " " : "; ") << BytesToText(item.View());
            firstItem = false;
        }
        std::cout << '\n';
    }
}

} // namespace

int RunShow(const ShowOptions& options)
{
    int status = kExitOk;
    auto out = nlohmann::ordered_json::array();
    bool first = true;
    for (const auto& file : options.files) {
        CIptcData record;
        IptcOutcome outcome;
        std::string error;
        if (!record.LoadFromFile(CString(file), &outcome))
            error = outcome.Message();
        if (!error.empty()) {
            status = kExitFailed;
            ReportFailure(file, error);
            if (options.json)
                out.push_back({{"file", BytesToText(file)}, {"ok", false}, {"error", error}});
            continue;
        }
        const bool hasIptc = outcome.status == IptcStatus::Loaded;
        XmpFields xmp;
        LoadXmpFields(CString(file), xmp);
        if (options.json) {
            out.push_back(RecordToJson(file, record, hasIptc));
            if (xmp.readable)
                out.back()["xmp"] = XmpToJson(xmp);
        } else {
            PrintText(file, record, hasIptc, first);
            PrintXmpDiffering(xmp, record);
        }
        first = false;
    }
    if (options.json)
        std::cout << out.dump(2) << '\n';
    std::cout.flush();
    return status;
}

} // namespace norvane::cli
