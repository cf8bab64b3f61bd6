#!/usr/bin/env bash
# The commands README shows for this machine that no other test runs: the demo, as on a machine with no
# display (the box is read and answered for you), clears the histories it shows and keeps the settings;
# and the picture of the box is taken with Wine's own Marlett font (scripts/capture-message-box checks
# that itself), here into a temporary file.
# Usage: demo_and_picture_test.sh <repository>
set -euo pipefail
work=$(mktemp -d /tmp/historyscrub-scripts-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { cat "$work/said"; echo "FAILED: $*"; exit 1; }

code=0
env -u DISPLAY "$1/scripts/demo" >"$work/said" 2>&1 || code=$?
[ "$code" = 0 ] || fail "scripts/demo exited $code"
grep -q '^message box "Information": Wincmd.ini очищен$' "$work/said" || fail "no Wincmd.ini очищен box"
grep -q '^exit code: 0$' "$work/said" || fail "the run did not end with exit code 0"
sed -n '/ after -----$/,/^-----$/p' "$work/said" >"$work/after"
grep -q '^\[Colors\]$' "$work/after" || fail "the file after the run lost its settings, or was not shown"
for history in userspec SearchText SearchName SearchIn Selection RenameTemplates 'Command line history'; do
  ! grep -q "$history" "$work/after" || fail "$history is still in the file after the run"
done

code=0
"$1/scripts/capture-message-box" "$work/box.png" >"$work/said" 2>&1 || code=$?
[ "$code" = 0 ] || fail "scripts/capture-message-box exited $code"
[ "$(head -c 8 "$work/box.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG picture"
echo "the demo cleared what it showed; the box was drawn with Marlett"
