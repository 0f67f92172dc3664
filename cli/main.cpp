// SPDX-License-Identifier: MIT
// norvane-iptc: shows and edits the IPTC caption data of JPEG files.
#include <CLI/CLI.hpp>
#include <iostream>
#include <sstream>

#include "arguments.h"
#include "checked_output.h"
#include "commands.h"
#include "temp_names.h"

namespace {

// Help and version go through the checked output too: a help that cannot
// be written is an error like any other output.
int PrintAndExit(const CLI::App& app, const CLI::Error& e)
{
    // CLI11's exit prints to the streams it is given; string streams hold the text back so that it
    // can go through Out(). The cast is there because exit is not a const member.
    std::ostringstream out, err;
    const int status = const_cast<CLI::App&>(app).exit(e, out, err);
    norvane::cli::Out().Write(out.str());
    std::cerr << err.str();
    // Output that could not be written overrides the status CLI11 chose, even for a plain --help.
    return norvane::cli::Out().Finish() ? status : norvane::cli::kExitFailed;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Shows and edits the IPTC caption data (by-line, caption, keywords, copyright and more)\n"
                 "that photographers and agencies keep inside their photos (JPEG, PNG and WebP files).",
                 "norvane-iptc"};
    app.set_version_flag("--version", "norvane-iptc " NORVANE_VERSION);
    // Exactly one subcommand: none, or a second one, makes parse throw.
    app.require_subcommand(1);
    app.footer("Exit status: 0 when every FILE succeeded, 1 when any FILE failed, 2 for a usage error.");

    // A save's temporary name goes with it when the run is interrupted.
    temp_names::RemoveOnSignals();

    std::vector<std::string> args(argv, argv + argc);
    // Found before the parse, because each Add call below is told whether its command is the one
    // being run.
    const std::string command = norvane::cli::CommandName(args);
    norvane::cli::ShowOptions show;
    norvane::cli::AddShowCommand(app, show, command == "show");
    norvane::cli::SetOptions set;
    norvane::cli::AddSetCommand(app, set, command == "set");
    norvane::cli::CatalogueOptions catalogue;
    norvane::cli::AddCatalogueCommand(app, catalogue, command == "catalogue");
    norvane::cli::SearchOptions search;
    norvane::cli::AddSearchCommand(app, search, command == "search");

    std::string usage;
    if (!norvane::cli::PrepareArguments(args, app, &usage)) {
        norvane::cli::ReportUsage(usage);
        return norvane::cli::kExitUsage;
    }
    try {
        // Built only after PrepareArguments has run, since these pointers lead into the strings of
        // args; changing args from here on could leave them dangling.
        std::vector<char*> argvSplit;
        for (auto& a : args)
            argvSplit.push_back(a.data());
        app.parse(static_cast<int>(argvSplit.size()), argvSplit.data());
    } catch (const CLI::CallForHelp& e) {
        return PrintAndExit(app, e);
    } catch (const CLI::CallForAllHelp& e) {
        return PrintAndExit(app, e);
    } catch (const CLI::CallForVersion& e) {
        // Help and version requests derive from ParseError in CLI11, so their handlers must stay
        // ahead of the general one, which would report them as usage errors.
        return PrintAndExit(app, e);
    } catch (const CLI::ParseError& e) {
        norvane::cli::ReportUsage(e.what());
        return norvane::cli::kExitUsage;
    }

    if (app.got_subcommand("show"))
        return norvane::cli::RunShow(show);
    if (app.got_subcommand("set"))
        return norvane::cli::RunSet(set);
    if (app.got_subcommand("catalogue"))
        return norvane::cli::RunCatalogue(catalogue);
    if (app.got_subcommand("search"))
        return norvane::cli::RunSearch(search);
    // Reached only by a subcommand that has no branch above.
    return norvane::cli::kExitUsage;
}
