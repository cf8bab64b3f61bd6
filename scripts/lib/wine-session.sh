# Sourced by the scripts that run Windows programs: one Wine prefix and one persistent wineserver for the
# session, and an X display. Wine's helpers outlive the commands that start them and keep their output
# streams open, so everything Wine prints goes to a log file, never to a pipe someone waits on.

WINE_SESSION_LOG=""
WINE_SESSION_XVFB=""
# One 64-bit prefix runs both builds: Wine's 64-bit loader runs the platform's own tools, and each
# 32-bit program is handed to the 32-bit loader, which qemu-i386 runs (scripts/setup).
WINE=/usr/lib/wine/wine64
WINE32=/usr/lib/wine/wine  # the 32-bit loader, to start the x86 build directly

# windows_path PATH: the file as Windows programs under Wine name it (the machine's root is drive Z:).
windows_path() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }

# wine_session_start PREFIX [headless]: "headless" starts a private Xvfb even when $DISPLAY is set.
wine_session_start() {
  export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono/Gecko prompts
  mkdir -p "$WINEPREFIX"
  WINE_SESSION_LOG="$(dirname "$WINEPREFIX")/wine-session.log"
  : >"$WINE_SESSION_LOG"
  if [ "${2:-}" = headless ] || [ -z "${DISPLAY:-}" ]; then
    local display=90
    while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
    # A large screen, so that even a box that names a very long path fits on it.
    Xvfb ":$display" -screen 0 3840x2160x24 -nolisten tcp >>"$WINE_SESSION_LOG" 2>&1 &
    WINE_SESSION_XVFB=$!
    export DISPLAY=":$display"
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display}" ] && break; sleep 0.1; done
  fi
  wineserver -p >/dev/null 2>&1
  "$WINE" wineboot -i >>"$WINE_SESSION_LOG" 2>&1
  # With no window manager Wine waits up to two seconds for each closed window to be withdrawn.
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$WINE_SESSION_LOG" 2>&1
  # Wine draws a window's caption buttons with its own Marlett font (the close button's cross is its "r").
  # Debian's Wine looks for its own fonts beside its data folder, not in /usr/share/wine/fonts where
  # fonts-wine puts them, and without Marlett it draws the letter: name the folder.
  "$WINE" reg add 'HKCU\Software\Wine\Fonts' /v Path /d "$(windows_path /usr/share/wine/fonts)" /f \
    >>"$WINE_SESSION_LOG" 2>&1
  # A program that crashes ends with its exit code, instead of waiting behind the debugger's dialog.
  "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >>"$WINE_SESSION_LOG" 2>&1
  # Wine closes its desktop a few seconds after its last user ends; reopening it costs every run ~1.5 s.
  # The keeper (built with the tests) holds it open until wineserver -k ends it.
  local keeper
  keeper="$(dirname "${BASH_SOURCE[0]}")/../../build/x64/historyscrub_desktop_keeper.exe"
  [ ! -e "$keeper" ] || "$WINE" "$keeper" >>"$WINE_SESSION_LOG" 2>&1 &
}

wine_session_stop() {
  wineserver -k >/dev/null 2>&1 || true
  [ -z "$WINE_SESSION_XVFB" ] || kill "$WINE_SESSION_XVFB" 2>/dev/null || true
}
