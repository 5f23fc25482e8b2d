#!/usr/bin/env bash
# Used by the test ReadmeExamples.
# Runs the console examples of a Markdown file and checks that they print what the file quotes.
# Usage: readme_check.sh README.md PROGRAM_DIR SOURCE_DIR
#
# A ```console block holds commands, each on a line starting with "$ ", each followed by the lines
# prints on standard output (CR and trailing blanks removed; a command shows its standard error by
# redirecting it). A line "..." stands for any
# number of lines. The commands run in order in one scratch folder that holds a copy of examples/
# and build/bin linked to the program directory, so that the file's paths work as written and the
# models' listings and reports land in the copy, never in the source tree.
set -uo pipefail
readme=$1 programs=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source/examples" "$work/examples"
mkdir -p "$work/build"
ln -s "$programs" "$work/build/bin"

failures=0 checked=0
check() {   # check COMMAND EXPECTED_FILE
    local cmd=$1 expected=$2 actual="$work/.actual"
    (cd "$work" && bash -c "$cmd") 2>/dev/null | tr -d '\r' | sed 's/[[:space:]]*$//' >"$actual"
    checked=$((checked + 1))
    # Every expected line must come in order; "..." lets lines pass between two expected ones.
    if ! awk -v wantfile="$expected" '
        BEGIN { n = 0; while ((getline line < wantfile) > 0) want[++n] = line; i = 1; gap = 0 }
        i <= n && want[i] == "..." { gap = 1; i++ }
        i <= n && $0 == want[i] { i++; gap = 0; while (i <= n && want[i] == "...") { gap = 1; i++ } ; next }
        i <= n && !gap { bad = 1; exit }
        END { if (bad || i <= n) { print "expected line " i ": " want[i] > "/dev/stderr"; exit 1 } }
    ' "$actual"; then
        echo "README example failed: \$ $cmd" >&2
        echo "--- it printed:" >&2
        cat "$actual" >&2
        failures=$((failures + 1))
    fi
}

cmd="" inblock=0
expected="$work/.expected"
while IFS= read -r line; do
    if [ $inblock = 0 ]; then
        [ "$line" = '```console' ] && inblock=1 cmd=""
        continue
    fi
    if [ "$line" = '```' ] || [ "${line#\$ }" != "$line" ]; then
        [ -n "$cmd" ] && check "$cmd" "$expected"
        cmd="" ; : >"$expected"
        if [ "$line" = '```' ]; then inblock=0; else cmd=${line#\$ }; fi
        continue
    fi
    printf '%s\n' "${line%"${line##*[![:space:]]}"}" >>"$expected"
done <"$readme"

echo "$((checked - failures)) passed, $failures failed"
[ $failures = 0 ]
