# Sourced by the release scripts.

# installed_version PACKAGE: its version as dpkg-query reports it, for this machine's architecture where it
# is installed for more than one (zlib1g is for i386 too), or nothing when it is not installed.
installed_version() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Abbrev}=${Version}' "$1:$(dpkg --print-architecture)" 2>/dev/null ||
    dpkg-query -W -f='${db:Status-Abbrev}=${Version}' "$1" 2>/dev/null) || true
  [[ $status == "ii "* ]] && echo "${status#*=}"
}
