// SPDX-License-Identifier: MIT
// A terminating signal during a save removes the temporary name the save
// made, and the process still ends by that signal.
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

#include "child_process.h"
#include "fault_hooks.h"
#include "file_replace.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "temp_dir.h"
#include "temp_names.h"

using namespace fixture;

TEST(TempNames, ASignalRemovesTheNameAndEndsTheProcess)
{
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        const std::string path = dir.File("photo.jpg");
        WriteFile(path, "old");
        const int rc = InChild({}, [&] {
            // A named new file, as where the file system has no O_TMPFILE.
            ScopedFileHook hook([](file_faults::Op op, const CString& name) {
                return op == file_faults::Op::Create && name.View().find(".nv-") == std::string_view::npos
                           ? EOPNOTSUPP
                           : 0;
            });
            temp_names::RemoveOnSignals();
            CFileSite site;
            CReplacement r;
            if (!site.Open(CString(path)) || !r.Create(site).Ok() || ListDir(dir.Path()).size() != 2)
                return 1;
            ::raise(sig);
            return 2; // not reached
        });
        EXPECT_EQ(rc, 128 + sig);
        EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"photo.jpg"});
        EXPECT_EQ(ReadFile(path), "old");
    }
}

TEST(TempNames, AnIgnoredSignalStaysIgnored)
{
    const int rc = InChild({}, [] {
        std::signal(SIGHUP, SIG_IGN);
        temp_names::RemoveOnSignals();
        ::raise(SIGHUP);
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

TEST(TempNames, HeldSignalsArriveAfterTheStep)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int rc = InChild({}, [&] {
        {
            temp_names::CHoldSignals hold;
            ::raise(SIGTERM);
            (void)!::write(fds[1], "x", 1); // still alive inside the step
        }
        return 0; // not reached: the held signal ends the process here
    });
    char c = 0;
    EXPECT_EQ(::read(fds[0], &c, 1), 1);
    EXPECT_EQ(rc, 128 + SIGTERM);
    ::close(fds[0]);
    ::close(fds[1]);
}
