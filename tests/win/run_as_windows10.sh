#!/usr/bin/env bash
# Runs a Windows test program in a throwaway prefix that reports Windows 10.
#   run_as_windows10.sh WINE_RUN ROOT PROGRAM [ARGS]
set -uo pipefail
wine_run=$1 root=$2
shift 2
"$wine_run" "$root" --start || exit 1
"$wine_run" "$root" reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10 /f >/dev/null 2>&1
"$wine_run" "$root" "$@"
rc=$?
"$wine_run" "$root" --stop
exit $rc
