#include <iostream>
#include <nlohmann/json.hpp>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "iptc_data.h"
#include "iptc_fields.h"
#include "text_codec.h"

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
        if (options.json)
            out.push_back(RecordToJson(file, record, hasIptc));
        else
            PrintText(file, record, hasIptc, first);
        first = false;
    }
    if (options.json)
        std::cout << out.dump(2) << '\n';
    std::cout.flush();
    return status;
}

} // namespace norvane::cli
