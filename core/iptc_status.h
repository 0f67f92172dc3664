// Every outcome of a load or a save, with the sentence that tells a person
// what happened. The list is the single source of both.
#pragma once

#include <string>

#include "types.h"

// X(name, message)
#define NORVANE_IPTC_STATUSES(X)                                                                             \
    X(NotRun, "nothing was done yet")                                                                        \
    X(Loaded, "loaded")                                                                                      \
    X(NoIptcData, "no IPTC data")                                                                            \
    X(CannotOpen, "cannot open the file")                                                                    \
    X(NotRegularFile, "not a regular file")                                                                  \
    X(FileTooLarge, "the file is 4 GiB or larger")                                                           \
    X(ShortRead, "the file could not be read whole")                                                         \
    X(NotJpeg, "not a JPEG file")                                                                            \
    X(MalformedSegment, "malformed JPEG: a segment is broken or runs past the end of the file")              \
    X(NotPhotoshop, "the APP13 segment is not a Photoshop 3.0 segment")                                      \
    X(NoIptcResource, "the Photoshop segment holds no IPTC resource")                                        \
    X(OutOfMemory, "not enough memory")                                                                      \
    X(NeedMore, "more of the file is needed")                                                                \
    X(Saved, "saved")                                                                                        \
    X(NoBlockToReplace, "no IPTC block to replace")                                                          \
    X(ReadOnly, "the file is read-only")                                                                     \
    X(BlockOverruns, "the IPTC data runs past the end of its segment")                                       \
    X(DatasetOverruns, "a dataset runs past the end of the IPTC block")                                      \
    X(ResourceTooLarge, "the IPTC resource is 64 KiB or larger")                                             \
    X(ValueTooLong, "a value is longer than 32,767 bytes")                                                   \
    X(BlockTooLarge, "the IPTC data would exceed 65,535 bytes")                                              \
    X(SegmentTooLarge, "the APP13 segment would exceed 65,535 bytes")                                        \
    X(FileChanged, "the file was changed by another program during the save")                                \
    X(ReadFailed, "the file could not be read")                                                              \
    X(WriteFailed, "the file could not be written")

enum class IptcStatus {
#define NORVANE_X(name, message) name,
    NORVANE_IPTC_STATUSES(NORVANE_X)
#undef NORVANE_X
};

// The sentence for a status, without the file name.
const char* StatusMessage(IptcStatus status);

// The outcome of one load or save: the status, and where it helps the byte
// offset in the file, the system's error number and (for ReadFailed and
// WriteFailed) the operation that failed. One that nobody filled says
// NotRun, never success.
struct IptcOutcome {
    IptcStatus status = IptcStatus::NotRun;
    ULONGLONG offset = 0;
    int osError = 0;
    std::string operation; // "write failed", "rename failed", ...

    // "cannot open the file: No such file or directory", or for a failed
    // operation "write failed: No space left on device"
    std::string Message() const;
};

// A load that failed, or found nothing, only because the file carries no
// IPTC block: such a file can be given one.
inline bool IsNoIptcBlock(IptcStatus status)
{
    return status == IptcStatus::NoIptcData || status == IptcStatus::NotPhotoshop ||
           status == IptcStatus::NoIptcResource;
}
