// SPDX-License-Identifier: MIT
#include "batch_apply.h"

#include <map>

#include "batch_save.h"
#include "photo_read.h"
#include "status_texts.h"

using norvane::ops::BatchSave;
using norvane::ops::FileReport;
using norvane::ops::SaveRequest;

// Puts one pad into many photos through a single BatchSave. The loop loads a photo, applies the
// pad to its record in memory and hands the result over; whether the photo ends up written,
// unchanged or failed is entered in the summary by the report callback. Only the number left after
// a cancel comes from the loop itself.
std::string BatchSummary::Text() const
{
    return status_text::Captioned(*this);
}

BatchSummary ApplyPadToPhotos(const Pad& pad, const std::vector<CString>& photos,
                              const BatchProgress& progress)
{
    BatchSummary summary;
    summary.total = photos.size();
    // Reports come when their save is done, in the order of the photos.
    std::map<std::string, bool> changed;
    // The callback holds summary and changed by reference, so both are declared before the batch
    // and outlive it.
    BatchSave batch(false, [&](const FileReport& r) {
        const std::string name = status_text::DisplayName(CString(r.path));
        if (r.afterward) { // about a photo counted already: said when it failed
            if (!r.errors.empty())
                summary.failed.push_back({name, r.errors.front()});
            return;
        }
        if (!r.errors.empty()) {
            summary.failed.push_back({name, r.errors.front()});
        } else if (changed[r.path]) {
            ++summary.captioned;
            summary.written.push_back(CString(r.path));
        } else {
            ++summary.unchanged;
        }
    });
    std::size_t done = 0;
    for (const CString& path : photos) {
        FileReport report;
        report.path = path.Str();
        SaveRequest request;
        request.path = path.Str();
        request.create = true;
        IptcOutcome why;
        if (!norvane::ops::LoadForSave(batch, request, false, why)) {
            report.errors.push_back(why.Message());
            batch.Report(std::move(report));
        } else {
            PadPhoto photo{path, done + 1, ReadPhotoFacts(path)};
            const bool differs = ApplyPad(pad, photo, request.record);
            // Set before the photo is handed over, as the callback tells written from unchanged by
            // this entry.
            changed[request.path] = differs;
            if (differs)
                batch.Save(std::move(request), std::move(report));
            else
                batch.Report(std::move(report));
        }
        ++done;
        // A stop asked for after the last photo leaves nothing to cancel. Stopped after 4 of 10,
        // untouched is 6.
        if (progress && !progress(done, photos.size()) && done < photos.size()) {
            summary.untouched = photos.size() - done;
            break;
        }
    }
    batch.Finish();
    return summary;
}
