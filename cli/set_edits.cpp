// SPDX-License-Identifier: MIT
#include "set_edits.h"

#include <algorithm>
#include <sys/stat.h>

#include "fail.h"

namespace norvane::cli {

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
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino), true};
}

bool AssignInputEdits(const std::vector<EditObject>& objects, const std::string& inputName,
                      const std::vector<FileId>& files, bool all, std::vector<std::vector<Edit>>& perFile,
                      std::vector<UnmatchedObject>& unmatched, std::string* error)
{
    perFile.resize(files.size());
    if (all && objects.size() != 1)
        return Fail(error,
                    "--all takes an input of one object; this one has " + std::to_string(objects.size()));
    for (const auto& object : objects) {
        std::vector<Edit> edits;
        if (!EditsOfObject(object, inputName, edits, error))
            return false;
        const FileId id = object.file && !all ? IdOf(*object.file) : FileId{};
        bool matched = false;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (object.file && !all && !(files[i] == id))
                continue;
            matched = true;
            perFile[i].insert(perFile[i].end(), edits.begin(), edits.end());
        }
        if (matched || !object.file || all)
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
