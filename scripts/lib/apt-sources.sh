# Sourced by scripts/setup and its test. Reads the package sources of an apt configuration as apt does,
# so that what setup adds comes from the mirror this machine already uses, whatever that is.

# apt_source_files ETC: the files apt reads its sources from, in its order: sources.list, then the
# .list and .sources files of sources.list.d by name.
apt_source_files() {
  local file
  [ ! -f "$1/sources.list" ] || echo "$1/sources.list"
  for file in $(LC_ALL=C ls "$1/sources.list.d" 2>/dev/null); do
    case $file in *.list | *.sources) [ ! -f "$1/sources.list.d/$file" ] || echo "$1/sources.list.d/$file" ;; esac
  done
}

# apt_source ETC SUITE [AS]: the first enabled binary (deb) source that lists SUITE, in the form its file
# uses (a one-line entry or a deb822 stanza), every option kept, with AS (default SUITE) as its only
# suite. Fails when there is none.
apt_source() {
  local file found
  while read -r file; do
    case $file in
      *.sources) found=$(awk -v want="$2" -v as="${3:-$2}" "$APT_SOURCES_DEB822" "$file") ;;
      *) found=$(awk -v want="$2" -v as="${3:-$2}" "$APT_SOURCES_ONE_LINE" "$file") ;;
    esac
    [ -z "$found" ] || { printf '%s\n' "$found"; return 0; }
  done < <(apt_source_files "$1")
  return 1
}

# add_backports_source ETC SUITE: makes apt see SUITE-backports, from the mirror that serves SUITE, unless
# some source already lists it. Writes through $SUDO where that is set.
add_backports_source() {
  local source file
  ! apt_source "$1" "$2-backports" >/dev/null || return 0
  source=$(apt_source "$1" "$2" "$2-backports") || {
    echo "setup: apt lists no Debian $2 source in $1/sources.list or $1/sources.list.d;" \
      "add the mirror this machine installs Debian's packages from, then run setup again" >&2
    return 1
  }
  case $source in
    deb\ *) file="$1/sources.list.d/historyscrub-$2-backports.list" ;;
    *) file="$1/sources.list.d/historyscrub-$2-backports.sources" ;;
  esac
  echo "setup: adding $2-backports from the same mirror as $2: $file"
  printf '%s\n' "$source" | ${SUDO:-} tee "$file" >/dev/null
}

# deb URI bookworm main, or with options in brackets: deb [arch=amd64 signed-by=...] URI bookworm main.
APT_SOURCES_ONE_LINE='
$1 != "deb" { next }
{
  at = 2; options = ""
  if ($2 ~ /^\[/) {
    for (; at <= NF; at++) { options = options (options == "" ? "" : " ") $at; if ($at ~ /\]$/) break }
    at++; options = options " "
  }
  if ($(at + 1) != want) next
  components = ""
  for (i = at + 2; i <= NF; i++) components = components " " $i
  print "deb " options $at " " as components
  exit
}'

# Stanzas of Field: value lines, a field running on over lines that begin with a blank, ended by an
# empty line. Types and Suites are written anew; every other line stays as it was.
APT_SOURCES_DEB822='
function lists(words, word,   i, n, w) { n = split(words, w); for (i = 1; i <= n; i++) if (w[i] == word) return 1; return 0 }
function end_stanza(   i) {
  if (lines && lists(types, "deb") && lists(suites, want) && tolower(enabled) != "no") {
    for (i = 1; i <= lines; i++) print line[i]
    printed = 1
    exit
  }
  lines = 0; types = suites = enabled = field = ""
}
/^#/ { next }
/^[ \t]*$/ { end_stanza(); next }
/^[ \t]/ {
  if (field == "types") types = types " " $0
  else if (field == "suites") suites = suites " " $0
  else line[++lines] = $0
  next
}
{
  field = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1)
  if (field == "types") { types = value; line[++lines] = "Types: deb" }
  else if (field == "suites") { suites = value; line[++lines] = "Suites: " as }
  else { if (field == "enabled") { enabled = value; gsub(/[ \t]/, "", enabled) } line[++lines] = $0 }
}
END { if (!printed) end_stanza() }'
