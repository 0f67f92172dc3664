#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes a manual page with help2man.
#
#   make-man.sh cli BINARY INCLUDE OUT      the page of a CLI11 program, from
#                                           its --help and every subcommand's
#   make-man.sh window VERSION INCLUDE OUT [BINARY]
#                                           the page of the window: its usage
#                                           and options from BINARY --help (which
#                                           needs no display), the rest from
#                                           INCLUDE
#
# help2man runs this same script as the program (with --help or --version);
# NORVANE_MAN_MODE tells the two roles apart.
set -euo pipefail

# CLI11 lays out --help its own way; reshape it into the conventions help2man
# reads: every usage line joins the synopsis, each subcommand becomes a
# sub-section of COMMANDS, the "Exit status:" footer its own section.
cli11_help() {
    local line prev have=0
    while IFS= read -r line; do
        [ $have -eq 0 ] || cli11_line "$prev" "$line"
        prev="$line" have=1
    done < <("$@" --help)
    [ $have -eq 0 ] || cli11_line "$prev" ""
}

cli11_line() { # line, the line after it
    local line="$1"
    # "-h,--help": help2man sees one option unless a space follows the comma.
    # The space after the long name stays: it parts it from its argument.
    if [[ $line =~ ^(\ \ -[[:alnum:]@]),(--[^\ ]+)(\ .*)$ ]]; then
        line="${BASH_REMATCH[1]}, ${BASH_REMATCH[2]}${BASH_REMATCH[3]}"
    fi
    # A positional "FILE ... REQUIRED" (or "FILE ...", where an option can
    # stand for it) is written the way a synopsis writes a repeated
    # argument, "FILE...".
    if [[ $line =~ ^\ \ ([A-Z]+)\ \.\.\.(\ REQUIRED)?\ *(.*)$ ]]; then
        line="$(printf '  %-26s  %s' "${BASH_REMATCH[1]}..." "${BASH_REMATCH[3]}")"
    fi
    # CLI11 starts a description in column 30; an option 27 characters long
    # leaves one space before it, where help2man needs two to tell them
    # apart. A longer option has its description on the next line, and the
    # space after it parts the option from its argument: that one stays.
    if [[ ! $2 =~ ^\ {30}[^\ ] ]] && [[ $line =~ ^(\ \ [^\ ].{25}[^\ ])\ ([^\ ].*)$ ]]; then
        line="${BASH_REMATCH[1]}  ${BASH_REMATCH[2]}"
    fi
    printf '%s\n' "$line"
}

cli_help() {
    local bin="$1" top sub subs footer
    top="$(cli11_help "$bin")"
    footer="$(sed -n '/^Exit status:/p' <<<"$top")"
    subs="$(sed -n '/^Subcommands:$/,/^$/{/^  [^ ]/s/^  \([^ ]*\).*/\1/p}' <<<"$top")"

    sed -n 's/^Usage: /Usage: /p' <<<"$top"
    for sub in $subs; do
        cli11_help "$bin" "$sub" | sed -n 's/^Usage: /  or:  /p'
    done
    # Description and options of the program itself.
    sed -e '/^Usage: /d' -e '/^Subcommands:$/,$d' <<<"$top"

    echo "*Commands*"
    for sub in $subs; do
        local help
        help="$(cli11_help "$bin" "$sub")"
        sed -n 's/^Usage: norvane-iptc \(.*\)/\1:/p; s/^Usage: \([^ ]*\) \(.*\)/\2:/p' <<<"$help" | head -n 1
        # The description, indented so that help2man keeps it in the sub-section.
        sed -n '/^Usage: /q; s/^/  /p' <<<"$help"
        echo
        # Arguments and options; the headings would start sections of their own.
        sed -e '1,/^Usage: /d' -e '/^[A-Za-z].*:$/d' -e '/^Exit status:/d' -e '/^$/d' <<<"$help"
        echo
    done

    if [ -n "$footer" ]; then
        echo "*Exit status*"
        echo "${footer#Exit status: }"
    fi
}

case "${NORVANE_MAN_MODE:-}" in
cli)
    case "$1" in
    --version) exec "$NORVANE_MAN_BIN" --version ;;
    *) cli_help "$NORVANE_MAN_BIN" ;;
    esac
    exit 0
    ;;
window)
    case "$1" in
    --version) echo "norvane $NORVANE_MAN_VERSION" ;;
    *)
        if [ -n "${NORVANE_MAN_BIN:-}" ]; then
            env -u DISPLAY -u WAYLAND_DISPLAY "$NORVANE_MAN_BIN" --help
        else
            echo "Usage: norvane [FILE]"
        fi
        ;;
    esac
    exit 0
    ;;
esac

[ $# -eq 4 ] || { [ $# -eq 5 ] && [ "$1" = window ]; } || {
    echo "usage: $0 cli BINARY INCLUDE OUT | window VERSION INCLUDE OUT [BINARY]" >&2
    exit 2
}
mode="$1" include="$3" out="$4"
export NORVANE_MAN_MODE="$mode"
case "$mode" in
cli)
    NORVANE_MAN_BIN="$(realpath "$2")"
    export NORVANE_MAN_BIN
    version="$("$NORVANE_MAN_BIN" --version)"
    version="${version##* }"
    ;;
window)
    export NORVANE_MAN_VERSION="$2" version="$2"
    if [ $# -eq 5 ]; then
        NORVANE_MAN_BIN="$(realpath "$5")"
        export NORVANE_MAN_BIN
    fi
    ;;
*) echo "$0: unknown mode $mode" >&2 && exit 2 ;;
esac

tmp="$out.tmp"
help2man --no-info --section=1 --manual="User Commands" --source="Norvane $version" --include="$include" \
    --output="$tmp" "$0"
# help2man keeps the colon that marked a sub-section heading. In an item's
# tag, arguments are set in italics: an option's ("--city TEXT") and a
# positional one ("FILE...").
sed -i -e 's/^\(\.SS ".*\):"$/\1"/' \
    -e '/^\.TP$/{n;s/^\(\\fB.*\\fR\) \([A-Z][A-Z]*\)$/\1 \\fI\2\\fR/;s/^\([A-Z][A-Z]*\)\.\.\.$/\\fI\1\\fR.../}' "$tmp"
mv "$tmp" "$out"
