#!/bin/sh
# Usage: start_wine.sh LOG WINE
#
# Makes the Wine prefix named by WINEPREFIX when it is missing, which takes
# many seconds, and leaves Wine's server and its background programs running
# for the tests, their standard streams sent to LOG. Started by a test
# instead, they would inherit that test's pipes and hold them open until
# they end, and every run of the program under test would wait for them.
log=$1
wine=$2
mkdir -p "$WINEPREFIX"
# The server stays up 30 seconds after the last program has ended, enough
# to bridge the gaps between tests, and then ends by itself. It fails when
# a server is running already, which serves as well.
wineserver -p30 </dev/null >"$log" 2>&1
if ! "$wine" wineboot -i </dev/null >>"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
