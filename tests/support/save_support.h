// SPDX-License-Identifier: MIT
// Helpers for the tests of the save: the datasets a record gives, a look at
// a directory, the peers' command lines, and (from fault_hooks.h) the seams
// that make the file layer or the heap fail.
#pragma once

#include <string>
#include <vector>

#include "fault_hooks.h"
#include "iptc_data.h"
#include "jpeg_builder.h"

namespace fixture {

// The record's own datasets as a save of it writes them over a block of
// the old datasets given, where each field the record changes has one
// occurrence: each list in the record's order, then the sixteen fields, an
// empty one left out unless the old block holds it (no dataset for a value
// the photo lacks), and an empty Date Created always.
Bytes RecordDatasets(const CIptcData& record, const Bytes& oldDatasets = {});

// The names in a directory, sorted ("." and ".." left out).
std::vector<std::string> ListDir(const std::string& dir);

// Runs a shell command; gives its standard output, and its exit status in
// *status when given.
std::string Run(const std::string& command, int* status = nullptr);
bool HaveTool(const std::string& name);

} // namespace fixture
