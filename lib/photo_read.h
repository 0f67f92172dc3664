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

// One file as show reads it: its record, whether the file carries IPTC
// data, and what its XMP packet holds; or why it could not be read.
struct PhotoRead {
    IptcOutcome outcome; // of the load
    std::string error;   // the reason the file could not be read, or empty
    bool iptc = false;
    CIptcData record;
    bool hasXmp = false; // xmp is what the file's packet holds
    XmpFields xmp;
};

// A field's XMP value as show prints it: an array's items joined by "; ".
std::string XmpShownText(const meta::XmpValue& value);

// A JPEG file without an IPTC block is no failure: it has no data.
void ReadPhoto(const std::string& path, PhotoRead& read);

// The load of one file for an edit: its record, or the reason it has none
// in outcome. A file without an IPTC block loads as an empty record;
// whether it may be given one is the save's to say. With photo, the photo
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
