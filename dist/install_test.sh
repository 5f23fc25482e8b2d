#!/usr/bin/env bash
# Installs a build into a scratch DESTDIR and runs the installed zorvik-run, from another folder, on a
# model in a third: it must find its message files in share/zorvik and write the listing and report
# beside the model, the same bytes as the golden files.
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION GUI(ON|OFF)
set -euo pipefail
build=$1 source=$2 version=$3 gui=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

DESTDIR="$work/dest" cmake --install "$build" --prefix /usr >"$work/install.log" || fail "cmake --install failed"
root="$work/dest/usr"
expected=(bin/zorvik-run share/zorvik/GPSSASM.ERR share/zorvik/GPSS.ERR share/zorvik/BlokDijagram/Primer.bd
          share/doc/zorvik/examples/shop.gps share/doc/zorvik/copyright share/man/man1/zorvik-run.1)
if [ "$gui" = ON ]; then
    expected+=(bin/zorvik share/zorvik/Slicice/Generate.bmp share/applications/zorvik.desktop
               share/mime/packages/zorvik.xml share/icons/hicolor/scalable/apps/zorvik.svg
               share/icons/hicolor/48x48/apps/zorvik.png share/man/man1/zorvik.1)
    [ -n "$(find "$root/lib" -path '*/plugins/designer/libkolpak.so')" ] || fail "no Kolpak under $root/lib"
fi
for file in "${expected[@]}"; do
    [ -f "$root/$file" ] || fail "not installed: $file"
done
[ ! -e "$root/bin/GPSSASM.ERR" ] || fail "message files beside the installed programs"

mkdir "$work/models" "$work/elsewhere"
for name in resources undefined; do
    cp "$source/tests/golden/$name.gps" "$work/models/"
done
status=0
(cd "$work/elsewhere" && LC_ALL=C "$root/bin/zorvik-run" ../models/resources.gps >"$work/out" 2>"$work/err") || status=$?
[ $status -eq 0 ] || fail "zorvik-run exited with $status: $(cat "$work/err")"
cmp -s "$work/models/resources.lst" "$source/tests/golden/resources.lst" || fail "resources.lst differs"
cmp -s "$work/models/resources.rez" "$source/tests/golden/resources.rez" || fail "resources.rez differs"
cmp -s "$work/out" "$source/tests/golden/resources.rez" || fail "the report on standard output differs"
# an assembler error's message line comes from share/zorvik/GPSSASM.ERR
status=0
(cd "$work/elsewhere" && LC_ALL=C "$root/bin/zorvik-run" ../models/undefined.gps >/dev/null 2>&1) || status=$?
[ $status -eq 1 ] || fail "a model with errors exited with $status"
cmp -s "$work/models/undefined.lst" "$source/tests/golden/undefined.lst" || fail "undefined.lst differs"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "files left in the current folder: $(ls -A "$work/elsewhere")"
[ "$("$root/bin/zorvik-run" --version)" = "zorvik-run $version" ] || fail "zorvik-run --version"
if [ "$gui" = ON ]; then
    [ "$("$root/bin/zorvik" --version)" = "zorvik $version" ] || fail "zorvik --version"
fi
echo "installed into $root: ${#expected[@]} files checked, zorvik-run ran from share/zorvik"
