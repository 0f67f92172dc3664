// SPDX-License-Identifier: MIT
// One row shape for the tables of file formats: a name, the file's bytes,
// the outcome's status and the byte offset it names. ExpectOutcome checks
// all three and the outcome's message in every row.
#pragma once

#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "iptc_status.h"
#include "jpeg_builder.h"

namespace fixture {

struct FormatCase {
    const char* name;
    Bytes bytes;
    IptcStatus status;
    ULONGLONG offset;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

inline void ExpectOutcome(const IptcOutcome& outcome, const FormatCase& row)
{
    EXPECT_EQ(outcome.status, row.status) << outcome.Message();
    EXPECT_EQ(outcome.offset, row.offset) << outcome.Message();
    EXPECT_NE(outcome.Message().find(StatusMessage(row.status)), std::string::npos) << outcome.Message();
}

// Names a table's tests after its rows.
inline std::string RowName(const ::testing::TestParamInfo<FormatCase>& info)
{
    return info.param.name;
}

} // namespace fixture
