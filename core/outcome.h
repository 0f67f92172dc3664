// SPDX-License-Identifier: MIT
// How the load and the save tell an outcome, and the sizes they refuse.
// Internal to the core: not part of its interface.
#pragma once

#include <cstddef>

#include "file.h"
#include "iptc_data.h"
#include "iptc_status.h"

// Lengths and offsets are 32-bit: a larger file is refused whole.
inline constexpr ULONGLONG kMaxFileBytes = 0xFFFFFFFFull;

// The largest value a 16-bit length field holds.
inline constexpr std::size_t kMaxField = 0xFFFF;

// Whether an outcome is a success: a load that found the data or found
// none, or a save (in place, or not yet durable, included).
inline bool Succeeded(IptcStatus status)
{
    return status == IptcStatus::Loaded || status == IptcStatus::NoIptcData || IsSaved(status);
}

// Outcomes, each detail by name so that an offset and an error number
// cannot change places.
inline IptcOutcome Outcome(IptcStatus status)
{
    IptcOutcome o;
    o.status = status;
    return o;
}
inline IptcOutcome OutcomeAt(IptcStatus status, ULONGLONG offset)
{
    IptcOutcome o;
    o.status = status;
    o.offset = offset;
    return o;
}
inline IptcOutcome OutcomeWithError(IptcStatus status, int osError)
{
    IptcOutcome o;
    o.status = status;
    o.osError = osError;
    return o;
}
// A failing operation of the file layer: status is ReadFailed or
// WriteFailed, by the step that met it.
inline IptcOutcome FileFailure(IptcStatus status, const CFileException& e)
{
    IptcOutcome o = OutcomeWithError(status, e.m_lOsError);
    o.operation = e.Failure();
    return o;
}

// Hands the outcome to the caller (when it asked) and tells success.
inline BOOL Report(IptcOutcome* pOutcome, const IptcOutcome& outcome)
{
    if (pOutcome)
        *pOutcome = outcome;
    return Succeeded(outcome.status) ? TRUE : FALSE;
}
inline BOOL Report(IptcOutcome* pOutcome, IptcStatus status)
{
    return Report(pOutcome, Outcome(status));
}
