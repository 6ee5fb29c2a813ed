#!/usr/bin/env bash
# Removal benchmark: the uninstaller's file step against "cmd /c rd /s /q" on
# the same generated tree (20,000 files in 1,000 folders by default), in one
# throwaway Wine prefix, then a native "rm -rf" of the same tree as the floor.
#   bench/run_removal_bench.sh BUILD_DIR [ROUNDS]
set -euo pipefail

build=$(cd "${1:?build directory of the mingw preset}" && pwd)
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
root="$build/wine/bench"

"$here/../cmake/wine-run" "$root" "$build/bench/removal_bench.exe" 'C:\removal bench' "$rounds" 1000 20

# The floor: the same shape of tree removed natively on the Linux side.
floor_dir=$(mktemp -d "$build/removal-floor.XXXXXX")
times=()
for ((round = 0; round < rounds; round++)); do
    tree="$floor_dir/tree"
    for ((f = 0; f < 1000; f++)); do
        d="$tree/group $((f % 31))/component $f"
        mkdir -p "$d"
        for ((i = 0; i < 20; i++)); do
            printf 'Velmar Printing component file\r\n' >"$d/file $i.dat"
        done
    done
    start=$(date +%s%N)
    rm -rf -- "$tree"
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
done
rmdir "$floor_dir"
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}')
echo "native rm -rf: ${times[*]} ms, median ${median} ms"
"$here/../cmake/wine-run" "$root" --stop
