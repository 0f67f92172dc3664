// SPDX-License-Identifier: MIT
#include "set_edits.h"

#include <algorithm>

#include "fail.h"

namespace norvane::cli {

bool EditsOfObject(const EditObject& object, const std::string& inputName, std::vector<Edit>& edits,
                   std::string* error)
{
    for (const auto& e : object.edits) {
        Edit edit;
        edit.field = e.field;
        edit.fromInput = true;
        if (e.field.text) {
            edit.action = EditAction::SetText;
            edit.value = e.text;
        } else {
            edit.action = EditAction::SetList;
            edit.items = e.items;
        }
        if (!CheckEditValue(edit, inputName + ": " + object.where + ": \"" + e.field.Key() + "\": ", error))
            return false;
        edits.push_back(std::move(edit));
    }
    return true;
}

bool AssignInputEdits(const std::vector<EditObject>& objects, const std::string& inputName,
                      const std::vector<std::string>& files, std::vector<std::vector<Edit>>& perFile,
                      std::string* error)
{
    perFile.resize(files.size());
    const bool copy = objects.size() == 1 && objects[0].file &&
                      std::find(files.begin(), files.end(), *objects[0].file) == files.end();
    for (const auto& object : objects) {
        std::vector<Edit> edits;
        if (!EditsOfObject(object, inputName, edits, error))
            return false;
        bool matched = false;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (object.file && !copy && files[i] != *object.file)
                continue;
            matched = true;
            perFile[i].insert(perFile[i].end(), edits.begin(), edits.end());
        }
        if (object.file && !matched && !copy)
            return Fail(error, inputName + ": " + object.where + " is for " + *object.file +
                                   ", which is not among the files named");
    }
    return true;
}

} // namespace norvane::cli
