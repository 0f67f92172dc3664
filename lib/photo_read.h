// SPDX-License-Identifier: MIT
// How a photo is read, for a look at it and for an edit of it: the one
// load that norvane-iptc show and set and the library's read and write all
// go through, so that a change in what a load gives reaches every one.
#pragma once

#include <string>

#include "batch_save.h"
#include "iptc_data.h"
#include "xmp_fields.h"

namespace norvane::ops {

// One file as show reads it: its record as readers see it (the IIM, XMP
// and Exif reconciled), whether the file carries IPTC data, and where each
// value came from; or why it could not be read.
struct PhotoRead {
    IptcOutcome outcome; // of the load
    std::string error;   // the reason the file could not be read, or empty
    bool iptc = false;
    CIptcData record;
    PhotoSources sources; // when the file was read
};

// The hidden copies a save cut short left beside the photo (copy_names.h),
// by name; none while a save of the photo is under way.
std::vector<std::string> CopiesLeftBeside(const std::string& path);

// What show warns of for a photo it read: a rewrite in place cut short
// that the load undid first, and a block read only up to a broken dataset
// ("... at offset N; the fields behind it are not shown").
std::vector<std::string> ReadWarnings(const PhotoRead& read);

// A JPEG file without an IPTC block is no failure: its fields come from
// XMP and Exif, if anywhere. One read of the file gives all of it.
void ReadPhoto(const std::string& path, PhotoRead& read);

// The load of one file for an edit: its record, or the reason it has none
// in outcome. A file without an IPTC block loads with what its XMP and Exif
// hold (an empty record without them); whether it may be given a block is
// the save's to say. With photo, the photo
// read is kept there for the save (loaded_photo.h), so that the save reads
// it no more, and stamp is its stamp.
bool LoadForEdit(const std::string& path, CIptcData& record, IptcOutcome& outcome,
                 CFileStamp* stamp = nullptr, CLoadedPhoto* photo = nullptr);

// The load of request.path for its save in batch: its times first (when it
// keeps them), then its lock (held to the save, so that another save of the
// same photo starts from what this one wrote), then the photo. False, with
// the reason in outcome, when there is nothing to save into.
bool LoadForSave(BatchSave& batch, SaveRequest& request, bool keepTimes, IptcOutcome& outcome);

} // namespace norvane::ops
