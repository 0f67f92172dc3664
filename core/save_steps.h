// SPDX-License-Identifier: MIT
// A save in steps, for a caller that saves many files: it writes the new
// files of a number of saves first, makes them durable together, then puts
// each in place, and syncs each directory once. CIptcData::SaveToFile is the
// same steps one after another.
#pragma once

#include <memory>
#include <string>

#include "iptc_data.h"

class CIptcSave {
public:
    CIptcSave();
    ~CIptcSave(); // removes a new file that was not put in place
    CIptcSave(const CIptcSave&) = delete;
    CIptcSave& operator=(const CIptcSave&) = delete;

    // Reads the file, plans the new one, and writes it beside the old one,
    // not yet synced. Where the file must be rewritten in place (another
    // hard link, no room for a sibling) that is done here, durably, and
    // nothing is pending. With bPlanOnly everything is checked (the file
    // can be read, the record fits, the file can be written) and nothing
    // is written. False, with the reason in *pOutcome, when the save ends
    // here without a change.
    BOOL Prepare(const CIptcData& record, const CString& strPath, IptcOutcome* pOutcome = nullptr,
                 BOOL bCreateBlock = FALSE, bool bPlanOnly = false);

    // A new file waits for Sync and Commit.
    bool Pending() const;
    // After a Prepare that saved in place: why ("the file has other hard
    // links"). A crash during such a save can damage the file.
    const std::string& InPlaceReason() const;
    // Where the new file is, while pending.
    const CString& NewFilePath() const;

    // Makes the new file's contents durable (fsync).
    BOOL Sync(IptcOutcome* pOutcome = nullptr);
    // The last look at the old file (another program's write since the read
    // would be lost), then the rename over it. After a false Sync or Commit
    // the new file is gone and the old one is as it was.
    BOOL Commit(IptcOutcome* pOutcome = nullptr);
    // The directory whose sync makes the rename durable.
    const CString& Directory() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
