#!/usr/bin/env bash
# scripts/verify-release on a release of the last commit: as built it is identical; a zip with one byte
# changed is named, whether or not SHA256SUMS was rewritten to match it; a buildinfo that names another
# compiler version gets a warning about that package.
# Usage: verify_test.sh <repository>
set -euo pipefail
work=$(mktemp -d /tmp/historyscrub-verify-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
git clone --quiet "$(realpath "$1")" "$work/source"
(cd "$work/source" && scripts/release >"$work/release.log" 2>&1) || { cat "$work/release.log"; exit 1; }
release=$work/source/dist
zip=$(cd "$release" && ls -- *.zip)
buildinfo=$(cd "$release" && ls -- *.buildinfo)

fail() { echo "FAILED: $*"; exit 1; }
# verify <folder> <expected exit code>: runs it, its output in $work/said
verify() {
  local code=0
  "$work/source/scripts/verify-release" "$1" >"$work/said" 2>&1 || code=$?
  [ "$code" = "$2" ] || { cat "$work/said"; fail "verify-release $1 exited $code, not $2"; }
}
said() { grep -q -- "$1" "$work/said" || { cat "$work/said"; fail "verify-release did not say: $1"; }; }
copy() { rm -rf "$work/$1" && mkdir "$work/$1" && cp "$release/$zip" "$release/$buildinfo" "$release/SHA256SUMS" "$work/$1"; }
resum() { (cd "$work/$1" && sha256sum -- "$zip" "$buildinfo" >SHA256SUMS); }

verify "$release" 0
said "^identical: $zip"

copy tampered
size=$(stat -c %s "$work/tampered/$zip")
printf '\x5a' | dd of="$work/tampered/$zip" bs=1 seek=$((size / 2)) conv=notrunc status=none
cmp -s "$release/$zip" "$work/tampered/$zip" && fail "the byte was already 0x5a"
verify "$work/tampered" 1
said "$zip: FAILED"
resum tampered  # only a rebuild can tell now
verify "$work/tampered" 1
said "^differs: $zip"
said "entry differs: historyscrub.exe"

copy edited
sed -i 's/^ g++-mingw-w64-i686-win32=.*/ g++-mingw-w64-i686-win32=0.0-edited/' "$work/edited/$buildinfo"
resum edited
verify "$work/edited" 0
said "^warning: g++-mingw-w64-i686-win32 is .* here, 0.0-edited in the buildinfo"
said "^identical: $zip"
echo "verify-release: identical as built; a changed byte found with and without matching sums; an edited compiler version warned about"
