// norvane-iptc: shows and edits the IPTC caption data of JPEG files.
#include <CLI/CLI.hpp>
#include <iostream>

#include "commands.h"
#include "temp_names.h"

int main(int argc, char** argv)
{
    CLI::App app{"Shows and edits the IPTC caption data (by-line, caption, keywords, copyright and more)\n"
                 "that photographers and agencies keep inside their JPEG files.",
                 "norvane-iptc"};
    app.set_version_flag("--version", "norvane-iptc " NORVANE_VERSION);
    app.require_subcommand(1);
    app.footer("Exit status: 0 when every FILE succeeded, 1 when any FILE failed, 2 for a usage error.");

    // A save's temporary name goes with it when the run is interrupted.
    temp_names::RemoveOnSignals();

    norvane::cli::ShowOptions show;
    norvane::cli::AddShowCommand(app, show);
    norvane::cli::SetOptions set;
    norvane::cli::AddSetCommand(app, set);

    try {
        std::vector<std::string> args = norvane::cli::SplitEmptyValues(argc, argv);
        std::vector<char*> argvSplit;
        for (auto& a : args)
            argvSplit.push_back(a.data());
        app.parse(static_cast<int>(argvSplit.size()), argvSplit.data());
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "norvane-iptc: " << e.what() << "\nTry 'norvane-iptc --help' for more information.\n";
        return norvane::cli::kExitUsage;
    }

    if (app.got_subcommand("show"))
        return norvane::cli::RunShow(show);
    if (app.got_subcommand("set"))
        return norvane::cli::RunSet(set);
    return norvane::cli::kExitUsage;
}
