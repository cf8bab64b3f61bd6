#!/usr/bin/env bash
# Builds the release of the last commit in two fresh clones, in folders of different names and depths on
# different file systems (which list a folder's files in different orders), at different times, with
# different time zones and umasks, and checks that both give the same bytes, that the
# checksums hold, and that the zip holds exactly the shipped exe, the guide and the licence, as a user gets them.
# Usage: reproducible_test.sh <repository>
set -euo pipefail
source=$(realpath "$1")
work=$(mktemp -d /tmp/historyscrub-release.XXXXXX)
other=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo /tmp)/historyscrub-release.XXXXXX")
trap 'rm -rf "$work" "$other"' EXIT

release() {  # release <folder> <time zone> <umask>
  git clone --quiet "$source" "$1"
  (cd "$1" && umask "$3" && TZ="$2" scripts/release >"$1.log" 2>&1) || { cat "$1.log"; exit 1; }
}
release "$work/first" UTC 022
sleep 2  # a later second, so that every file the second clone writes has another time
release "$other/a/much/deeper/second-clone" Asia/Tokyo 077
first=$work/first/dist second=$other/a/much/deeper/second-clone/dist

fail() { echo "FAILED: $*"; exit 1; }
zip=$(cd "$first" && ls -- HistoryScrub-*-win32.zip)
for file in "$zip" SHA256SUMS x86/historyscrub.exe; do
  cmp "$first/$file" "$second/$file" || fail "$file differs between the two builds"
done
(cd "$first" && sha256sum --check --strict SHA256SUMS) || fail "the checksum does not hold"

[ "$(unzip -Z1 "$first/$zip")" = $'LICENSE.txt\nREADME.txt\nhistoryscrub.exe' ] || fail "the zip lists $(unzip -Z1 "$first/$zip")"
unzip -p "$first/$zip" historyscrub.exe | cmp - "$first/x86/historyscrub.exe" || fail "the zipped exe is not dist/x86's"
i686-w64-mingw32-objdump -f "$first/x86/historyscrub.exe" | grep -q 'file format pei-i386' || fail "the exe is not x86"
for text in README.txt LICENSE.txt; do
  # Every line ends in CRLF, for the Notepad of every Windows version.
  lines=$(unzip -p "$first/$zip" "$text" | wc -l)
  [ "$lines" -gt 0 ] && [ "$(unzip -p "$first/$zip" "$text" | grep -c $'\r$')" = "$lines" ] ||
    fail "$text has a line without CRLF"
done
[ "$(unzip -p "$first/$zip" README.txt | head -c 3)" = $'\xef\xbb\xbf' ] || fail "README.txt has no UTF-8 BOM"
echo "the same bytes twice: $(cat "$first/SHA256SUMS")"
