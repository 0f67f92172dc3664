// SPDX-License-Identifier: MIT
#include "run_tool.h"

#include <unistd.h>

#include "child_process.h"
#include "jpeg_builder.h"
#include "save_support.h"

namespace fixture {

// Runs the tool through the shell in a test's folder and gathers its exit status and both streams.
// Input and output pass through three dot files there, which RunWith reads back and then unlinks,
// so that a test listing the folder afterwards does not find them.
std::string Quoted(const std::string& text)
{
    std::string q = "'";
    // Each single quote closes the string, adds an escaped one and reopens it: it's becomes
    // 'it'\''s'.
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

namespace {

ToolRun RunWith(const std::string& dir, const std::string& prefix, const std::string& args,
                const std::string& input, const std::string& tool = kTool)
{
    ToolRun r;
    const std::string in = dir + "/.stdin", out = dir + "/.stdout", err = dir + "/.stderr";
    WriteFile(in, input);
    // args goes in unquoted, so the shell splits it into words and callers quote what must stay
    // together.
    Run("cd " + Quoted(dir) + " && " + prefix + Quoted(tool) + " " + args + " <" + Quoted(in) + " >" +
            Quoted(out) + " 2>" + Quoted(err),
        &r.status);
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    for (const auto& f : {in, out, err})
        ::unlink(f.c_str());
    return r;
}

} // namespace

ToolRun RunTool(const std::string& dir, const std::string& args, const std::string& input)
{
    return RunWith(dir, "", args, input);
}

ToolRun RunToolAsUser(const std::string& dir, const std::string& args)
{
    if (::geteuid() != 0)
        return RunWith(dir, "", args, "");
    // Only what nobody does not own yet: a change of owner moves a file's
    // time of change, which a second run would see.
    Run("find " + Quoted(dir) +
        " \\( ! -user 65534 -o ! -group 65534 \\) -exec chown 65534:65534 {} + && chmod 0755 " + Quoted(dir));
    // The shell opens the redirected files before setpriv drops root, so the tool needs no rights
    // on them.
    return RunWith(dir, "setpriv --reuid=65534 --regid=65534 --clear-groups ", args, "",
                   ReachableCopy(kTool));
}

} // namespace fixture
