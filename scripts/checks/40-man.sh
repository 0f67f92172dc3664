#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual pages: groff finds nothing to warn about, norvane-iptc(1) names
# every command and option that --help names, its examples use only options
# that exist, and both pages carry the programs' version.
source "$(dirname "$0")/../lib.sh"
cd "$ROOT"

build="${BUILD_DIR:-build}"
man_dir="$build/man/man1"
bin="$build/bin/norvane-iptc"
failed=0
fail() {
    echo "40-man: $*" >&2
    failed=1
}

render() { # page: the page as plain text, one paragraph a line, no hyphenation
    MANWIDTH=1000 MANROFFOPT="-rHY=0" man --encoding=UTF-8 -l "$1" 2>/dev/null
}

for page in norvane-iptc norvane; do
    file="$man_dir/$page.1"
    if [ ! -s "$file" ]; then
        fail "$file is missing (is help2man installed?)"
        continue
    fi
    warnings="$(MANWIDTH=80 man --warnings --encoding=UTF-8 -l "$file" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "$page.1: $warnings"
done
[ $failed -eq 0 ] || exit 1

version="$("$bin" --version)"
version="${version##* }"
for page in norvane-iptc norvane; do
    render "$man_dir/$page.1" | tail -n 1 | grep -q "Norvane $version" ||
        fail "$page.1 does not carry the version $version"
done

# Every command and option of --help, and of each command's --help.
text="$(render "$man_dir/norvane-iptc.1")"
help="$("$bin" --help)"
commands="$(sed -n '/^Subcommands:$/,/^$/{/^  [^ ]/s/^  \([^ ]*\).*/\1/p}' <<<"$help")"
[ -n "$commands" ] || fail "norvane-iptc --help lists no commands"
for command in $commands; do
    grep -q "^ *$command \[OPTIONS\]" <<<"$text" || fail "norvane-iptc.1 has no section for '$command'"
    help+=$'\n'"$("$bin" "$command" --help)"
done
options="$(grep -o -- '^ *-[^ ]*' <<<"$help" | tr ',' '\n' | sed 's/^ *//' | grep -- '^-' | sort -u)"
# Options count where they are described, not where an example uses them.
described="$(sed '/^EXAMPLES$/,$d' <<<"$text")"
for option in $options; do
    grep -qF -- "$option" <<<"$described" || fail "norvane-iptc.1 does not mention $option"
done

# Each option's argument stands on its option's line ("--city TEXT"), a short
# and a long spelling are two options ("-h, --help"), and a positional
# argument reads as one ("FILE...", not an option called "FILE ... REQUIRED").
while read -r option argument; do
    grep -qE -- "^ *$option $argument( |\$)" <<<"$described" ||
        fail "norvane-iptc.1 does not show $option with its argument $argument"
done < <(sed -nE 's/^  (-[^ ,]*) ([A-Z]+)( .*)?$/\1 \2/p' <<<"$help" | sort -u)
grep -qE -- '^ *-h, --help$' <<<"$described" || fail "norvane-iptc.1 does not show '-h, --help'"
! grep -q 'REQUIRED' <<<"$described" || fail "norvane-iptc.1 shows CLI11's REQUIRED mark"
grep -qE '^ *FILE\.\.\.$' <<<"$described" || fail "norvane-iptc.1 does not show FILE... as an argument"

# The examples use only options that --help knows.
examples="$(sed -n '/^EXAMPLES$/,/^[A-Z][A-Z ]*$/p' <<<"$text" | sed '1d;$d')"
[ -n "$examples" ] || fail "norvane-iptc.1 has no examples"
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$examples" | sort -u); do
    grep -qx -- "$option" <<<"$options" || fail "an example uses $option, which --help does not list"
done

[ $failed -eq 0 ] && echo "manual pages: ok"
exit $failed
