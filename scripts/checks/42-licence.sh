#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file (C++, CMake, shell, Python) names its licence in its
# first three lines: "SPDX-License-Identifier: MIT".
# It may stand in scripts/ or in scripts/checks/.
for lib in "$(dirname "$0")/lib.sh" "$(dirname "$0")/../lib.sh"; do
    if [ -f "$lib" ]; then
        source "$lib"
        break
    fi
done
cd "$ROOT"

sources() { # NUL-separated
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard -- \
            '*.cpp' '*.h' '*CMakeLists.txt' '*.cmake' '*.sh' '*.py' .ci/run debian/rules
    else
        find . -path './build*' -prune -o -path ./.git -prune -o -type f \( -name '*.cpp' -o -name '*.h' \
            -o -name CMakeLists.txt -o -name '*.cmake' -o -name '*.sh' -o -name '*.py' -o -path ./.ci/run \
            -o -path ./debian/rules \) -printf '%P\0'
    fi
}
missing="$(sources | while IFS= read -r -d '' file; do
    [ -e "$file" ] || continue
    head -n 3 "$file" | grep -q 'SPDX-License-Identifier: MIT' || echo "$file"
done)"
if [ -n "$missing" ]; then
    echo "licence: these files lack 'SPDX-License-Identifier: MIT' in their first three lines:" >&2
    echo "$missing" >&2
    exit 1
fi
echo "licence: every source file names its licence"
