#!/usr/bin/env bash
# Runs a Windows serial test under Wine with a COM port of the Wine prefix
# mapped to a Linux pseudo-terminal, whose far end is the native
# zvr-simulator (the test peer unless --receiver comes first):
#   wine-serial-test.sh [--receiver] ARCH SIMULATOR PROGRAM ARGS...
# The program finds the port's name in ZV_SERIAL_TEST_PORT.
set -uo pipefail
mode=--test-peer
if [ "$1" = --receiver ]; then mode=""; shift; fi
arch=$1 simulator=$2
shift 2
here=$(cd "$(dirname "$0")/../.." && pwd)
wine_run=$here/cmake/wine-run
root=${ZV_WINE_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/zarvelon-wine}
port=COM7
# The prefix must be ready before its dosdevices folder takes the port.
"$wine_run" "$arch" --version >/dev/null 2>&1
link=$root/$arch/dosdevices/${port,,}
log=$(mktemp) || exit 125
"$simulator" $mode --link "$link" >"$log" 2>&1 &
peer=$!
trap 'kill $peer 2>/dev/null; wait $peer 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 100); do [ -s "$log" ] && break; sleep 0.05; done
if [ ! -L "$link" ]; then
  echo "the far end did not start:" >&2
  cat "$log" >&2
  exit 125
fi
ZV_SERIAL_TEST_PORT=$port "$wine_run" "$arch" "$@"
rc=$?
echo "far end: $(head -c 4000 "$log" | tr '\n' ' ')" >&2
exit $rc
