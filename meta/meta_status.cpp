// SPDX-License-Identifier: MIT
#include "meta_status.h"

namespace meta {

// Looks up a status's message in a switch generated from the status list, with a fallback for
// values outside it.
const char* MetaStatusMessage(MetaStatus status)
{
    switch (status) {
#define NORVANE_X(name, message)                                                                             \
    case MetaStatus::name: return message;
        NORVANE_META_STATUSES(NORVANE_X)
#undef NORVANE_X
    }
    return "unknown outcome";
}

} // namespace meta
