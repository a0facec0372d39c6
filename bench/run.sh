#!/usr/bin/env bash
# Measures one whole run of cubicfit on the bundled example against an empty
# C program built with the same compiler and link options: instructions
# executed (callgrind) and peak resident memory (/usr/bin/time -v).
# Not a test; prints the figures only.  Needs valgrind and GNU time.
set -euo pipefail
for tool in valgrind /usr/bin/time; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench/run.sh: $tool is missing (Debian: apt-get install valgrind time)" >&2
    exit 127
  fi
done
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCUBICFIT_TESTS=OFF >/dev/null
cmake --build "$build" --target cubicfit >/dev/null
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")

printf 'int main(void){return 0;}\n' >"$work/empty.c"
"$cxx" -x c -O2 "$work/empty.c" -x none -Wl,--as-needed -o "$work/empty"
cp "$root/examples/korvanel.dat" "$work/"

# Instructions of a whole run, start-up and exit included.
instructions() {
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null) |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
# Peak resident set size in KiB.
peak_kib() {
  (cd "$work" && /usr/bin/time -v "$1" 2>&1 >/dev/null) |
    sed -n 's/.*Maximum resident set size (kbytes): *//p'
}

prog_ir=$(instructions "$build/cubicfit")
empty_ir=$(instructions "$work/empty")
prog_rss=$(peak_kib "$build/cubicfit")
empty_rss=$(peak_kib "$work/empty")

echo "compiler: $("$cxx" --version | head -n 1)"
printf '%-28s %12s %12s\n' "" "cubicfit" "empty C"
printf '%-28s %12s %12s\n' "instructions (callgrind)" "$prog_ir" "$empty_ir"
printf '%-28s %12s %12s\n' "peak resident memory (KiB)" "$prog_rss" "$empty_rss"
awk -v p="$prog_ir" -v e="$empty_ir" -v pr="$prog_rss" -v er="$empty_rss" 'BEGIN {
  printf "instruction ratio: %.2f (target at most 2.8)\n", p / e
  printf "extra peak memory: %d KiB (target at most 1024)\n", pr - er
}'
