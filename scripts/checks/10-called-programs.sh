#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every program, data file and Python module that a test or a script calls
# comes from a package the lists in scripts/packages/ install, so that a
# fresh Debian 12 machine (and CI, which starts from one) has it too. Read
# from the sources, without running them: scripts/called_programs.py. And
# no test makes a check only where a tool happens to be installed.
source "$(dirname "$0")/../lib.sh"
cd "$ROOT"

if ! command -v python3 >/dev/null; then
    skip_check "python3 not installed: it reads the sources"
    exit 0
fi
python3 scripts/called_programs.py tests scripts bench fuzz dist res python examples .ci/run || {
    echo "10-called-programs: add the package to a list in scripts/packages/ (with a comment line saying what needs it)" >&2
    exit 1
}

# A check a test makes only where a tool happens to be installed vanishes in
# silence elsewhere: NeedTool (tests/support/skips.h) says so and counts.
silent="$(grep -rnE --include='*.cpp' --include='*.h' 'if \((.*&& *)?HaveTool\(' tests | grep -v '^tests/support/' || true)"
if [ -n "$silent" ]; then
    echo "$silent"
    echo "10-called-programs: a check made only where a tool is installed; use NeedTool (tests/support/skips.h)" >&2
    exit 1
fi
