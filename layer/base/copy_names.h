// SPDX-License-Identifier: MIT
// The short names a save gives the copy of a photo beside it: ".nv-" and 12
// hex digits. The first few are drawn from the photo's own name, so that a
// later save of the same photo (or a look at it) finds what a save killed
// before its end left there: the new copy before the swap, or the old photo
// after it. A name that is taken gives way to random ones.
#pragma once

#include <string>
#include <vector>

namespace copy_names {

// How many of a photo's names are its own; attempts past them are random.
constexpr int kOwnNames = 4;

// The name of the attempt'th try at a copy of the photo named `name`.
std::string ForAttempt(const std::string& name, int attempt);

// Which of the photo's own names in the directory (in turn, up to the first
// that is free: a save takes the first free one) hold a copy a save left:
// a plain file of this user with no other name, that no live save holds
// (its lock can be taken). The caller holds the photo's lock, so no save of
// this photo is under way; another program's file is none of these.
std::vector<std::string> Strays(int dirFd, const std::string& name);

// Removes them; 0, or the errno of the first that could not be removed.
int RemoveStrays(int dirFd, const std::string& name);

} // namespace copy_names
