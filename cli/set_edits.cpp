// SPDX-License-Identifier: MIT
#include "set_edits.h"

#include <algorithm>
#include <sys/stat.h>

#include "fail.h"

namespace norvane::cli {

// Turns the objects of an input into edits and works out which listed files get them.
// AssignInputEdits converts each object once with EditsOfObject, finds its files by comparing the
// ids that IdOf gives, and stores only object indexes for each file; InputEdits::For later joins
// those indexes into one list of edits. EditsOfObject stops at the first bad value and leaves the
// edits before it in the vector, so a caller has to discard them when it returns false.
bool EditsOfObject(const EditObject& object, const std::string& inputName, std::vector<Edit>& edits,
                   std::string* error)
{
    for (const auto& e : object.edits) {
        Edit edit;
        edit.field = e.field;
        edit.fromInput = true;
        if (!e.field->IsList()) {
            edit.action = EditAction::SetText;
            edit.value = e.text;
        } else {
            edit.action = EditAction::SetList;
            edit.items = e.items;
        }
        if (!CheckEditValue(edit, inputName + ": " + object.where + ": \"" + e.field->key + "\": ", error))
            return false;
        edits.push_back(std::move(edit));
    }
    return true;
}

FileId IdOf(const std::string& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link and its target get the same id. A path it cannot
    // examine keeps known = false, which equals no id, not even another such one.
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino), true};
}

std::vector<Edit> InputEdits::For(std::size_t i) const
{
    std::vector<Edit> out;
    const std::vector<std::size_t>& own = byFile[i];
    auto a = everyFile.begin();
    auto b = own.begin();
    // Both index lists rise, as objects are numbered in input order, so this is a merge: with
    // everyFile {0, 3} and own {1} the objects go out as 0, 1, 3.
    while (a != everyFile.end() || b != own.end()) {
        const std::size_t o = b == own.end() || (a != everyFile.end() && *a < *b) ? *a++ : *b++;
        out.insert(out.end(), objects[o].begin(), objects[o].end());
    }
    return out;
}

bool AssignInputEdits(const std::vector<EditObject>& objects, const std::string& inputName,
                      const std::vector<FileId>& files, bool all, InputEdits& out,
                      std::vector<UnmatchedObject>& unmatched, std::string* error)
{
    out = InputEdits{};
    out.byFile.resize(files.size());
    out.failures.resize(files.size());
    if (all && objects.size() != 1)
        return Fail(error,
                    "--all takes an input of one object; this one has " + std::to_string(objects.size()));
    for (const auto& object : objects) {
        std::vector<Edit> edits;
        std::string failure;
        if (!EditsOfObject(object, inputName, edits, &failure))
            edits.clear();
        // A failed object keeps its place with an empty list, so the indexes still follow the
        // input's order.
        const std::size_t index = out.objects.size();
        out.objects.push_back(std::move(edits));
        // For a file with several bad objects the first failure is the one kept.
        auto give = [&](std::size_t i) {
            if (failure.empty())
                out.byFile[i].push_back(index);
            else if (out.failures[i].empty())
                out.failures[i] = failure;
        };
        if (!object.file || all) {
            if (failure.empty())
                out.everyFile.push_back(index);
            else
                for (std::size_t i = 0; i < files.size(); ++i)
                    give(i);
            continue;
        }
        const FileId id = IdOf(*object.file);
        bool matched = false;
        // The search does not stop at the first match: a photo listed twice gets the edits at both
        // places.
        for (std::size_t i = 0; i < files.size(); ++i)
            if (files[i] == id) {
                matched = true;
                give(i);
            }
        if (matched)
            continue;
        if (objects.size() == 1)
            return Fail(
                error,
                inputName + ": " + object.where + " is for " + *object.file +
                    ", which is none of the files given; to give its fields to them, use --copy-from=" +
                    *object.file + " (or --all)");
        unmatched.push_back({object.where, *object.file});
    }
    return true;
}

} // namespace norvane::cli
