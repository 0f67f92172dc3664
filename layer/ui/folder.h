// SPDX-License-Identifier: MIT
// The photos of a folder in the order a file manager shows them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "byte_string.h"

// Whether a file of this name is a photo: the program's containers say
// (TakesPhotoName, the core's photo_container.h).
using TakesPhotoNameFn = bool (*)(std::string_view fileName);

// The paths (folder + "/" + name) of the folder's visible regular files
// whose names takes accepts, sorted by name as a file manager sorts:
// numbers by their value ("img2" before "img10"), letters without regard
// to case. Empty when the folder cannot be read.
std::vector<CString> ListPhotoFiles(const CString& folder, TakesPhotoNameFn takes);

// Where the file's name stands in such a listing: its index when it is
// there, else the index it would take.
std::size_t FolderPosition(const std::vector<CString>& listing, const CString& path, bool* pFound = nullptr);

// The folder of a path ("." for a bare name) and its last part.
CString FolderOf(const CString& path);
CString NameOf(const CString& path);
