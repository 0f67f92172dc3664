// SPDX-License-Identifier: MIT
// Why a save rewrites a file in place instead of replacing it by a new copy
// (file_replace.h), each with the words that tell a person.
#pragma once

// X(name, message)
#define NORVANE_IN_PLACE_REASONS(X)                                                                          \
    X(None, "")                                                                                              \
    X(HardLinks, "the file has other hard links")                                                            \
    X(MountPoint, "the file is mounted on its own")                                                          \
    X(StickyDirectory, "the directory is sticky and belongs to another user")                                \
    X(DirectoryNotWritable, "no new file can be made in the directory")                                      \
    X(NoInodes, "the file system has no room for a second file")                                             \
    X(OtherOwner, "the file belongs to another user")                                                        \
    X(OtherGroup, "the file's group is not one of this user's")                                              \
    X(Attributes, "an extended attribute could not be copied")                                               \
    X(Acl, "the access control list could not be copied")                                                    \
    X(Mode, "the permission bits could not be kept")

enum class InPlaceReason {
#define NORVANE_X(name, message) name,
    NORVANE_IN_PLACE_REASONS(NORVANE_X)
#undef NORVANE_X
};

// "the file has other hard links"
inline const char* InPlaceMessage(InPlaceReason reason)
{
    static constexpr const char* kMessages[] = {
#define NORVANE_X(name, message) message,
        NORVANE_IN_PLACE_REASONS(NORVANE_X)
#undef NORVANE_X
    };
    return kMessages[static_cast<int>(reason)];
}
