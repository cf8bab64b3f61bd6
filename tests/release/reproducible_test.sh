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
buildinfo=$(cd "$first" && ls -- HistoryScrub-*.buildinfo)
for file in "$zip" "$buildinfo" SHA256SUMS x86/historyscrub.exe; do
  cmp "$first/$file" "$second/$file" || fail "$file differs between the two builds"
done
(cd "$first" && sha256sum --check --strict SHA256SUMS) || fail "the checksum does not hold"
[ "$(awk '{print $2}' "$first/SHA256SUMS" | sort)" = "$(printf '%s\n' "$zip" "$buildinfo" | sort)" ] ||
  fail "SHA256SUMS does not cover exactly the zip and the buildinfo"

# The buildinfo names what made the bytes: the commit, and each package with the version dpkg-query reports.
grep -qx "Commit: $(git -C "$source" rev-parse HEAD)" "$first/$buildinfo" || fail "the buildinfo names another commit"
grep -qx "Source-Date-Epoch: $(git -C "$source" log -1 --format=%ct)" "$first/$buildinfo" ||
  fail "the buildinfo names another time"
packages=$(sed -n 's/^ \([^=]*\)=\(.*\)$/\1 \2/p' "$first/$buildinfo")
for named in g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 mingw-w64-i686-dev cmake libarchive13 strip-nondeterminism; do
  echo "$packages" | grep -q "^$named " || fail "the buildinfo does not list $named"
done
while read -r package version; do
  reported=$(dpkg-query -W -f='${Version}\n' "$package" | sort -u)
  [ "$reported" = "$version" ] || fail "the buildinfo says $package=$version, dpkg-query $reported"
done <<<"$packages"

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
