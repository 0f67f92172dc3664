// SPDX-License-Identifier: MIT
// Every outcome of a load or a save, with the sentence that tells a person
// what happened. The list is the single source of both.
#pragma once

#include <string>
#include <vector>

#include "in_place_reason.h"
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
    X(SavedInPlace, "saved in place")                                                                        \
    X(SavedNotDurable, "saved, but the change may not yet be durable")                                       \
    X(NoBlockToReplace, "no IPTC block to replace")                                                          \
    X(ReadOnly, "the file is read-only")                                                                     \
    X(BlockOverruns, "the IPTC data runs past the end of the Photoshop data")                                \
    X(ResourceOverruns, "a Photoshop resource runs past the end of the Photoshop data")                      \
    X(DatasetOverruns, "a dataset runs past the end of the IPTC block")                                      \
    X(ResourceTooLarge, "the IPTC resource is 64 KiB or larger")                                             \
    X(ValueTooLong, "a value is longer than 32,767 bytes")                                                   \
    X(BlockTooLarge, "the IPTC data would exceed 65,535 bytes")                                              \
    X(FileChanged, "the file was changed by another program during the save")                                \
    X(FileBusy, "another save of the file is under way (it stayed locked for 5 seconds)")                    \
    X(ReadFailed, "the file could not be read")                                                              \
    X(XmpTooLarge, "the XMP packet would exceed 65,502 bytes, the room of one APP1 segment")                 \
    X(XmpNotWritten, "the XMP packet could not be written")                                                  \
    X(XmpNotEditable, "the XMP packet holds a field in a form that cannot be edited without changing other " \
                      "properties; nothing was saved")                                                       \
    X(ExifTooLarge, "the Exif segment would exceed 65,535 bytes")                                            \
    X(XmpLeftAlone, "the XMP packet cannot be read and was left as it was: programs that read XMP keep "     \
                    "showing its old values")                                                                \
    X(ExifLeftAlone, "the Exif data cannot be read and were left as they were")                              \
    X(WriteFailed, "the file could not be written")                                                          \
    X(BlockCutShort, "the IPTC block cannot be read past a broken dataset")                                  \
    X(OffsetsNotAdjusted, "the file holds offsets to its other images (MPF) or its trailer (AFCP) that the " \
                          "save cannot move with them")                                                      \
    X(XmpFieldNotWritten, "a field only XMP holds cannot be written: the XMP packet cannot be read")

enum class IptcStatus {
#define NORVANE_X(name, message) name,
    NORVANE_IPTC_STATUSES(NORVANE_X)
#undef NORVANE_X
};

// The sentence for a status, without the file name.
const char* StatusMessage(IptcStatus status);

// The outcome of one load or save: the status, and where it helps the byte
// offset in the file, the system's error number, the operation that failed
// (for ReadFailed and WriteFailed, and the directory sync after the rename
// for SavedNotDurable) and why a save was made in place. One that nobody
// filled says NotRun, never success.
struct IptcOutcome {
    IptcStatus status = IptcStatus::NotRun;
    ULONGLONG offset = 0;
    int osError = 0;
    std::string operation; // "write failed", "rename failed", ...
    InPlaceReason inPlace = InPlaceReason::None;
    bool unjournaled = false; // saved in place without a journal: the directory took none
    // What a successful save left alone, and why (XmpLeftAlone,
    // ExifLeftAlone): the caller tells the user.
    std::vector<IptcStatus> notes;
    // A save that swapped the photo in but could not remove the old one
    // from the hidden name it then had beside it: that name, and the errno.
    std::string leftover;
    int leftoverError = 0;
    // A rewrite in place a kill cut short, found by its journal: its old
    // bytes were put back before this load or save (putBack), or could not
    // be (putBackError, the errno; a save then ends here).
    bool putBack = false;
    int putBackError = 0;

    // "cannot open the file: No such file or directory", or for a failed
    // operation "write failed: No space left on device"; for a save in place
    // "saved in place (REASON)", and where no journal could be kept
    // "...: no journal could be kept beside it, a crash during the save could
    // damage the file"; for a save whose directory sync failed "saved, but the change
    // may not yet be durable (directory sync failed: REASON)".
    std::string Message() const;
};

// Outcomes that a caller of the save's steps (save_steps.h) meets itself,
// made here as the save makes them: another save holds the file's lock,
// or the directory sync after a replace failed.
IptcOutcome FileBusyOutcome();
// "the photo as it was is left beside it in the hidden file .nv-...
// (unlink failed: ...)"
std::string LeftCopyMessage(const std::string& name, int osError);
// What the load or save found of a rewrite in place cut short; empty when
// it found none.
std::string PutBackMessage(const IptcOutcome& outcome);
IptcOutcome NotDurableOutcome(int osError);

// A load that failed, or found nothing, only because the file carries no
// IPTC block: such a file can be given one.
inline bool IsNoIptcBlock(IptcStatus status)
{
    return status == IptcStatus::NoIptcData || status == IptcStatus::NotPhotoshop ||
           status == IptcStatus::NoIptcResource;
}

// A save that put the record into the file, whatever it has to warn of.
inline bool IsSaved(IptcStatus status)
{
    return status == IptcStatus::Saved || status == IptcStatus::SavedInPlace ||
           status == IptcStatus::SavedNotDurable;
}
