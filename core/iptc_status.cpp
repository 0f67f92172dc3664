// SPDX-License-Identifier: MIT
#include "iptc_status.h"

#include <array>
#include <cstring>

#include "file_lock.h"

namespace {
// Turns the outcome of a load or a save into sentences for a person. The table expands the same
// list as the enum, so a status's number is also its index here. The longer messages start from
// that sentence, or from the operation that failed, and add the system's error text or the
// in-place reason.
constexpr std::array kMessages = {
#define NORVANE_X(name, message) message,
    NORVANE_IPTC_STATUSES(NORVANE_X)
#undef NORVANE_X
};
} // namespace

// FileBusy's message tells how long a save waits for another one.
static_assert(CFileLock::kDefaultWaitMs == 5000);

const char* StatusMessage(IptcStatus status)
{
    const auto i = static_cast<std::size_t>(status);
    // A number outside the list, which a cast can make, gets the fallback instead of a read past
    // the table.
    return i < kMessages.size() ? kMessages[i] : "unknown outcome";
}

std::string LeftCopyMessage(const std::string& name, int osError)
{
    return "the photo as it was is left beside it in the hidden file " + name +
           " (unlink failed: " + std::strerror(osError) + ")";
}

std::string PutBackMessage(const IptcOutcome& o)
{
    // The error is tested first, so a failed put-back is told even if putBack is set as well.
    if (o.putBackError)
        return std::string("a save in place was cut short, and the photo could not be put back as it was: ") +
               std::strerror(o.putBackError);
    return o.putBack ? "a save in place was cut short: the photo was put back as it was before it" : "";
}

IptcOutcome FileBusyOutcome()
{
    IptcOutcome o;
    o.status = IptcStatus::FileBusy;
    return o;
}

IptcOutcome NotDurableOutcome(int osError)
{
    IptcOutcome o;
    o.status = IptcStatus::SavedNotDurable;
    o.osError = osError;
    o.operation = "directory sync failed";
    return o;
}

std::string IptcOutcome::Message() const
{
    if (status == IptcStatus::SavedInPlace)
        return std::string(StatusMessage(status)) + " (" + InPlaceMessage(inPlace) + ")" +
               (unjournaled
                    ? ": no journal could be kept beside it, a crash during the save could damage the file"
                    : "");
    if (status == IptcStatus::SavedNotDurable)
        return std::string(StatusMessage(status)) + " (" + operation +
               (osError ? std::string(": ") + std::strerror(osError) : std::string()) + ")";
    // A named operation stands in for the status sentence; an osError of 0 adds nothing.
    std::string m = operation.empty() ? std::string(StatusMessage(status)) : operation;
    if (osError != 0)
        m += std::string(": ") + std::strerror(osError);
    return m;
}
