#include "iptc_status.h"

#include <array>
#include <cstring>

namespace {
constexpr std::array kMessages = {
#define NORVANE_X(name, message) message,
    NORVANE_IPTC_STATUSES(NORVANE_X)
#undef NORVANE_X
};
} // namespace

const char* StatusMessage(IptcStatus status)
{
    const auto i = static_cast<std::size_t>(status);
    return i < kMessages.size() ? kMessages[i] : "unknown outcome";
}

std::string IptcOutcome::Message() const
{
    std::string m = operation.empty() ? std::string(StatusMessage(status)) : operation;
    if (osError != 0)
        m += std::string(": ") + std::strerror(osError);
    return m;
}
