// SPDX-License-Identifier: MIT
// norvane-iptc catalogue and search: a database of the photos under some
// trees, brought up to date by each run, and the photos in it whose fields
// match a query.
#include <CLI/CLI.hpp>

#include "catalogue_db.h"
#include "checked_output.h"
#include "commands.h"

namespace norvane::cli {

// Declares the catalogue and search subcommands to the command-line parser and carries them out.
// The Add functions bind arguments to an options struct that the Run functions read later, so the
// struct must outlive the parsing. Each run opens its own Catalogue and gets results through
// callbacks: photo failures go to ReportFailure, search hits straight to the checked output. The
// outcome is returned as kExitUsage, kExitFailed or kExitOk.
void AddCatalogueCommand(CLI::App& app, CatalogueOptions& options, bool withOptions)
{
    auto* command = app.add_subcommand(
        "catalogue",
        "Bring the catalogue DB (an SQLite database, made when missing) up to date with the JPEG files under "
        "each TREE: a new or changed photo is read, an unchanged one (same device, inode, size and times) is "
        "not opened, and a photo no longer there leaves the catalogue.");
    if (!withOptions)
        return;
    // Neither positional is marked required, so a missing one gets past the parser and is reported
    // by RunCatalogue.
    command->add_option("DB", options.database, "The catalogue's database file.")->type_name("");
    command->add_option("TREE", options.trees, "Directories (walked as show -r walks them) and JPEG files.")
        ->type_name("");
    command->footer(
        "Paths are kept as the walk names them: name a TREE the same way each time (an absolute path "
        "is safest). A summary line goes to standard output.");
}

void AddSearchCommand(CLI::App& app, SearchOptions& options, bool withOptions)
{
    auto* command =
        app.add_subcommand("search", "Print the path of each photo in the catalogue DB whose fields "
                                     "match QUERY, one a line, in path order.");
    if (!withOptions)
        return;
    command->add_flag("--json", options.json, "Print one JSON array of the objects show --json prints.");
    command->add_option("DB", options.database, "The catalogue's database file.")->type_name("");
    command->add_option("QUERY", options.query, "What to find.")->type_name("");
    // The full-text table is made from the same CatalogueColumns list, so the help names exactly
    // the keys a query can use, "file" (the path) first.
    std::string keys;
    for (const auto& c : CatalogueColumns())
        keys += (keys.empty() ? "" : ", ") + c;
    command->footer(
        "QUERY is SQLite's full-text syntax: words (fjord), \"a phrase\", a prefix (fjo*), AND, OR, NOT, "
        "parentheses, and a field by its key (city:Bergen, keywords:(fjord OR glacier)). Words match in any "
        "case and without their accents. The keys: " +
        keys + ".");
}

int RunCatalogue(const CatalogueOptions& options)
{
    // DB is filled before TREE, so no trees covers both cases: with one argument the database is
    // set and TREE is the one missing.
    if (options.trees.empty()) {
        ReportUsage(options.database.empty() ? "catalogue: DB is required" : "catalogue: TREE is required");
        return kExitUsage;
    }
    Catalogue catalogue;
    std::string error;
    if (!catalogue.Open(options.database, true, &error)) {
        ReportFailure(options.database, error);
        return kExitFailed;
    }
    CatalogueCounts counts;
    const bool ok = catalogue.Refresh(
        options.trees,
        [](const std::string& path, const std::string& reason) { ReportFailure(path, reason); }, counts,
        &error);
    // False means the refresh itself stopped, on the database or the walk; a photo that cannot be
    // read is only counted and reported.
    if (!ok) {
        ReportFailure(options.database, error);
        return kExitFailed;
    }
    CheckedOutput& out = Out();
    out.Write(std::to_string(counts.read) + " read, " + std::to_string(counts.unchanged) + " unchanged, " +
              std::to_string(counts.removed) + " removed, " + std::to_string(counts.failed) + " failed\n");
    if (!out.Finish())
        return kExitFailed;
    // One failed photo makes the exit code a failure, though the rows of the others are already
    // committed.
    return counts.failed ? kExitFailed : kExitOk;
}

int RunSearch(const SearchOptions& options)
{
    if (options.query.empty()) {
        ReportUsage(options.database.empty() ? "search: DB is required" : "search: QUERY is required");
        return kExitUsage;
    }
    Catalogue catalogue;
    std::string error;
    // Opened read-only: a missing database is a failure here, not made empty.
    if (!catalogue.Open(options.database, false, &error)) {
        ReportFailure(options.database, error);
        return kExitFailed;
    }
    CheckedOutput& out = Out();
    std::size_t hits = 0;
    bool usage = false;
    const bool ok = catalogue.Search(
        options.query,
        [&](const std::string& path, const std::string& document) {
            if (options.json) {
                // The separator goes before each object, so no hit needs to know whether it is the
                // last: two give "[", A, ",", B, and the closing bracket follows the search.
                out.Write(hits ? ",\n  " : "[\n  ");
                out.Write(document);
            } else {
                out.Write(path);
                out.Put('\n');
            }
            ++hits;
        },
        &error, &usage);
    if (!ok) {
        // Set when SQLite rejects the query text, which is the caller's mistake and not the
        // database's.
        if (usage) {
            ReportUsage("search: the query cannot be taken: " + error);
            return kExitUsage;
        }
        ReportFailure(options.database, error);
        return kExitFailed;
    }
    // With no hits the opening bracket was never written, so the whole empty array is.
    if (options.json)
        out.Write(hits ? "\n]\n" : "[]\n");
    // Finding nothing is still success.
    return out.Finish() ? kExitOk : kExitFailed;
}

} // namespace norvane::cli
