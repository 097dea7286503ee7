#!/usr/bin/env bash
# Runs a command on a fresh X server of its own:
#   run-under-xvfb.sh WIDTHxHEIGHT COMMAND [ARGUMENT]...
# The server picks a free display itself and says which once it is ready, so that runs side by
# side never share or wait for one. Exit status 77 (skipped) without Xvfb.
set -euo pipefail
size=$1
shift
command -v Xvfb >/dev/null || { echo "run-under-xvfb.sh: no Xvfb" >&2; exit 77; }
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" \
  >"$work/server.log" 2>&1 &
server=$!
# The read returns when the server writes its display number, or at once with nothing when it
# ended without starting.
read -r display <"$work/display" || true
if [ -z "${display:-}" ]; then
  echo "run-under-xvfb.sh: Xvfb did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
