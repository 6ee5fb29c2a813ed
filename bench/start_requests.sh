#!/usr/bin/env bash
# Requests the wizard's start sends to the Wine server, stage by stage: wall-clock times of a
# start move by tens of milliseconds on a shared machine, the count of round trips to the
# server (the larger part of a start under Wine) does not. Runs the start bench once under
# strace in a throwaway prefix with a demo installation; needs strace.
#   bench/start_requests.sh BUILD_DIR [-windows]
set -euo pipefail

build=$(cd "${1:?build directory of the mingw preset}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root="$build/wine/bench-requests"
wine_run() { "$here/../cmake/wine-run" "$root" "$@"; }

wine_run --start
trap 'wine_run --stop' EXIT
drive_c="$root/prefix/drive_c"
"$here/../scripts/demo-install" "$root" "$build/app/uninstaller.exe"
mkdir -p "$drive_c/deploy"
cp "$build/bench/wizard_start_bench.exe" "$drive_c/deploy/"

trace=$(mktemp "$build/start-requests.XXXXXX")
eval "$(wine_run --env)"
strace -f -o "$trace" wine 'C:\deploy\wizard_start_bench.exe' "${2:-}" >"$trace.out" 2>&1
# The bench flushes a line after each stage; its writes cut the trace. A request is a write
# to the server's request pipe (file descriptor 5 of every Wine process).
python3 - "$trace" <<'EOF'
import re, sys
lines = open(sys.argv[1], errors="replace").read().splitlines()
first = next(l for l in lines if re.search(r'write\(\d+, "entry of main', l))
fd = re.search(r"write\((\d+),", first).group(1)
marks = [(i, l) for i, l in enumerate(lines) if re.match(r"\d+\s+write\(%s, \"[ a-zA-Z]" % fd, l)]
marks = marks[[l for _, l in marks].index(first):]
pid = marks[0][1].split()[0]
def requests(a, b):
    return sum(1 for l in lines[a:b] if l.startswith(pid + " ") and re.match(r"\d+\s+writev?\(5,", l))
print("%-36s %5d" % ("before main", requests(0, marks[0][0])))
total = requests(0, marks[0][0])
for (a, _), (b, line) in zip(marks, marks[1:]):
    name = re.search(r'write\(\d+, "\s*(.{0,34})', line).group(1).split("  ")[0]
    name = name.replace("\"...", "")
    count = requests(a, b)
    total += count
    print("%-36s %5d" % (name, count))
print("%-36s %5d" % ("from the start to the first frame", total))
EOF
rm -f "$trace" "$trace.out"
