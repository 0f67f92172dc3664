// SPDX-License-Identifier: MIT
// What an inner step of a load or a save gives back: it went through, or
// the outcome that ends the operation there. A step that went through says
// nothing to the user; only the operation as a whole has an outcome
// (iptc_status.h), which its caller decides.
#pragma once

#include <cassert>

#include "iptc_status.h"

class [[nodiscard]] Step {
public:
    // The step went through.
    constexpr Step() = default;
    // The step ends the operation with this outcome, never a success.
    constexpr Step(IptcStatus stop) : m_stop(stop), m_failed(true) // NOLINT: implicit, as a return
    {
        assert(stop != IptcStatus::NotRun && stop != IptcStatus::Loaded && !IsSaved(stop));
    }

    constexpr bool Ok() const { return !m_failed; }
    constexpr bool Failed() const { return m_failed; }
    // Whether the step ended the operation with this outcome.
    constexpr bool Is(IptcStatus s) const { return m_failed && m_stop == s; }
    // The outcome it ended with; only for a step that failed.
    constexpr IptcStatus Stop() const { return m_stop; }

private:
    IptcStatus m_stop = IptcStatus::NotRun;
    bool m_failed = false;
};
