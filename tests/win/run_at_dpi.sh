#!/usr/bin/env bash
# Runs a Windows test program in a throwaway prefix whose screen has another DPI.
#   run_at_dpi.sh WINE_RUN ROOT DPI PROGRAM [ARGS]
set -uo pipefail
wine_run=$1 root=$2 dpi=$3
shift 3
"$wine_run" "$root" --start || exit 1
for key in 'HKCU\Control Panel\Desktop' 'HKCC\Software\Fonts'; do
    "$wine_run" "$root" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
done
# Wine reads the DPI when its server starts.
eval "$("$wine_run" "$root" --env)"
wineserver -k
wineserver -w
EXPECTED_DPI=$dpi "$wine_run" "$root" "$@"
rc=$?
"$wine_run" "$root" --stop
exit $rc
