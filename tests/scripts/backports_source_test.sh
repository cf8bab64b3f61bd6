#!/usr/bin/env bash
# The backports source setup adds, for each way a machine may list its Debian mirror: it comes from that
# mirror with its options, and a second run adds nothing. The mirrors are made-up names (.example).
# Usage: backports_source_test.sh <repository>
set -euo pipefail
. "$1/scripts/lib/apt-sources.sh"
work=$(mktemp -d /tmp/historyscrub-apt-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0

# A Debian 12 installation's own file, with a second mirror's key written into the stanza.
debian_sources='Types: deb
# a comment
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://mirror.example/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
debian_sources_backports='Types: deb
URIs: http://mirror.example/debian
Suites: bookworm-backports
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'

# check NAME EXPECTED FILE CONTENT [FILE CONTENT ...]: an apt configuration of those files; EXPECTED is
# "FILE-ADDED<newline>its content", or "fails" when setup must stop.
check() {
  local name=$1 expected=$2 etc="$work/$1/apt" code=0 added
  shift 2
  mkdir -p "$etc/sources.list.d"
  while (($#)); do printf '%s\n' "$2" >"$etc/$1"; shift 2; done
  cp -a "$etc" "$work/$name/before"
  add_backports_source "$etc" bookworm >"$work/$name/said" 2>&1 || code=$?
  added=$(cd "$etc" && diff -rq "$work/$name/before" . | sed -n "s|^Only in \./*\(.*\): \(.*\)|\1/\2|p" || true)
  if [ "$expected" = fails ]; then
    if [ "$code" = 0 ] || [ -n "$added" ] || ! grep -q "no Debian bookworm source" "$work/$name/said"; then
      echo "FAILED $name: expected setup to stop with a message and add nothing; exit $code, added '$added'"
      cat "$work/$name/said"
      failures=$((failures + 1))
    fi
    return
  fi
  local got
  got=$([ -z "$added" ] || { echo "$added"; cat "$etc/$added"; })
  if [ "$code" != 0 ] || [ "$got" != "$expected" ]; then
    printf 'FAILED %s: exit %s\n--- expected\n%s\n--- added\n%s\n' "$name" "$code" "$expected" "$got"
    cat "$work/$name/said"
    failures=$((failures + 1))
    return
  fi
  # Run again: apt now lists backports, so nothing more is added or changed.
  cp -a "$etc" "$work/$name/once"
  add_backports_source "$etc" bookworm >/dev/null 2>&1 || code=$?
  if [ "$code" != 0 ] || ! diff -r "$work/$name/once" "$etc" >/dev/null; then
    echo "FAILED $name: the second run exited $code or changed the configuration"
    diff -r "$work/$name/once" "$etc" || true
    failures=$((failures + 1))
  fi
}

check deb822-only \
  "sources.list.d/historyscrub-bookworm-backports.sources
$debian_sources_backports" \
  sources.list.d/debian.sources "$debian_sources"

check one-line-only \
  'sources.list.d/historyscrub-bookworm-backports.list
deb http://mirror.example/debian bookworm-backports main' \
  sources.list '# deb cdrom:[Debian GNU/Linux 12]/ bookworm main
deb-src http://source.example/debian bookworm main
deb http://mirror.example/debian bookworm main
deb http://mirror.example/debian bookworm-updates main'

# apt reads sources.list before sources.list.d: its mirror is the one used first.
check both-forms \
  'sources.list.d/historyscrub-bookworm-backports.list
deb http://one-line.example/debian bookworm-backports main non-free-firmware' \
  sources.list 'deb http://one-line.example/debian bookworm main non-free-firmware' \
  sources.list.d/debian.sources "$debian_sources"

check options-in-brackets \
  'sources.list.d/historyscrub-bookworm-backports.list
deb [arch=amd64,i386 signed-by=/etc/apt/keyrings/mirror.gpg] http://mirror.example/debian bookworm-backports main' \
  sources.list 'deb [arch=amd64,i386 signed-by=/etc/apt/keyrings/mirror.gpg] http://mirror.example/debian bookworm main'

check option-list-with-spaces \
  'sources.list.d/historyscrub-bookworm-backports.list
deb [ trusted=yes ] file:/srv/mirror/debian bookworm-backports main' \
  sources.list 'deb [ trusted=yes ] file:/srv/mirror/debian bookworm main'

check security-first \
  'sources.list.d/historyscrub-bookworm-backports.list
deb http://mirror.example/debian bookworm-backports main' \
  sources.list 'deb http://mirror.example/debian-security bookworm-security main
deb http://mirror.example/debian bookworm-updates main
deb http://mirror.example/debian bookworm main'

# A stanza that is switched off, or lists only source packages, is not a mirror apt installs from; a key
# written into the stanza runs on over indented lines and is kept whole.
check deb822-disabled-and-inline-key \
  'sources.list.d/historyscrub-bookworm-backports.sources
Types: deb
URIs: https://mirror.example/debian
Suites: bookworm-backports
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZExampleKey
 -----END PGP PUBLIC KEY BLOCK-----' \
  sources.list.d/a-off.sources 'Types: deb
URIs: http://off.example/debian
Suites: bookworm
Components: main
Enabled: no' \
  sources.list.d/b-src.sources 'Types: deb-src
URIs: http://source.example/debian
Suites: bookworm
Components: main' \
  sources.list.d/c-mirror.sources 'Types: deb deb-src
URIs: https://mirror.example/debian
Suites:
 bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZExampleKey
 -----END PGP PUBLIC KEY BLOCK-----'

# Backports the machine already has, in whatever file: nothing is added.
check backports-already-listed '' \
  sources.list.d/debian.sources "$debian_sources" \
  sources.list.d/backports.list 'deb http://mirror.example/debian bookworm-backports main'

check no-debian-source fails \
  sources.list.d/nodesource.sources 'Types: deb
URIs: https://node.example/node_20.x
Suites: nodistro
Components: main'

check nothing-at-all fails

[ "$failures" = 0 ] || { echo "$failures cases failed"; exit 1; }
echo "every apt configuration gives the source it should"
