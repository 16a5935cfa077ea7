#!/bin/sh
# Runs a Windows program of the cross build under Wine, in a given prefix.
#   wine-run.sh <prefix> <program.exe> [arguments...]
#   wine-run.sh <prefix> --start     start a persistent server, initialise the prefix
#   wine-run.sh <prefix> --stop      stop the prefix's server
# The standard streams of the server and of Wine's background processes go
# to /dev/null: if they inherited a test's output pipe, whoever reads that
# pipe would wait for them for ever.
set -eu
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all

# Debian's wine64 directly: its "wine" script warns about 32-bit support on
# every start.
if command -v wine64 >/dev/null 2>&1; then
  wine=wine64
elif [ -x /usr/lib/wine/wine64 ]; then
  wine=/usr/lib/wine/wine64
else
  wine=wine
fi

# Wine maps parts of a process at fixed addresses; with the address space
# randomised, a process now and then finds one taken and fails to start
# ("failed to map the shared user data"). Its processes, and those they
# start, run without randomisation.
norandom=
if setarch -R true >/dev/null 2>&1; then
  norandom="setarch -R"
fi

case "${1-}" in
  --start)
    mkdir -p "$prefix"
    # Fails harmlessly when the prefix's server is already running.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    $norandom "$wine" wineboot -i </dev/null >/dev/null 2>&1
    ;;
  --stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    exec $norandom "$wine" "$@"
    ;;
esac
