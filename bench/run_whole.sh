#!/usr/bin/env bash
# Whole-run benchmark: times elkard with -e 30 and without -e on large
# generated databases against two yardsticks, taken in turn with the tool
# (plain loop, floor, elkard, again and again): the plain conversion loop
# (bench/whole_run/plain_conversion: read, cut, write and sync, with no code
# of the tool's) and the conversion floor (the tool built with a filter that
# keeps every record and computes nothing: the same reading, cutting and
# writing). It prints the median wall time of each, the medians of the
# per-run ratios to each yardstick and the peak memory.
#
#   bash bench/run_whole.sh [repetitions]      (default 5)
#
# Databases are generated once into ${ELKARD_BENCH_DIR:-/tmp/elkard-bench}.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repetitions=${1:-5}
work=${ELKARD_BENCH_DIR:-/tmp/elkard-bench}

# shellcheck source=../.ci/build-jobs.sh
source .ci/build-jobs.sh
cmake --workflow --preset bench >/dev/null
build=build/bench
elkard=$PWD/$build/elkard
floor=$PWD/$build/bench/whole_run/conversion_floor
plain=$PWD/$build/bench/whole_run/plain_conversion

command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package: time)" >&2; exit 1; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# Prints "wall-seconds peak-KiB" of one run in the current directory (the
# wall time to the microsecond; /usr/bin/time's is in hundredths).
timed() {
  local start=$EPOCHREALTIME rss
  rss=$(/usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1)
  awk -v s="$start" -v e="$EPOCHREALTIME" -v m="$rss" 'BEGIN { printf "%.4f %s\n", e - s, m }'
}

for count in 142000 1420000; do
  dir=$work/$count
  mkdir -p "$dir"
  if [ ! -s "$dir/elkard.dat" ]; then
    "$build/tools/make_database" examples/elkard.dat "$count" "$dir/elkard.dat"
  fi
  for option in "-e 30" "without -e"; do
    args=()
    [ "$option" = "without -e" ] || read -r -a args <<<"$option"
    walls=() floors=() plains=() to_floor=() to_plain=() rsss=()
    for ((i = 1; i <= repetitions; i++)); do
      read -r plain_wall _ <<<"$(cd "$dir" && timed "$plain")"
      read -r floor_wall _ <<<"$(cd "$dir" && timed "$floor" "${args[@]}")"
      read -r wall rss <<<"$(cd "$dir" && timed "$elkard" "${args[@]}")"
      walls+=("$wall") floors+=("$floor_wall") plains+=("$plain_wall") rsss+=("$rss")
      to_floor+=("$(ratio "$wall" "$floor_wall")") to_plain+=("$(ratio "$wall" "$plain_wall")")
    done
    printf '%8d records, %-10s: elkard %s s, floor %s s, plain loop %s s (medians); peak RSS %s KiB\n' \
      "$count" "$option" \
      "$(printf '%s\n' "${walls[@]}" | median)" \
      "$(printf '%s\n' "${floors[@]}" | median)" \
      "$(printf '%s\n' "${plains[@]}" | median)" \
      "$(printf '%s\n' "${rsss[@]}" | sort -n | tail -n 1)"
    printf '%30s elkard / floor median %s (runs: %s)\n' '' \
      "$(printf '%s\n' "${to_floor[@]}" | median)" "${to_floor[*]}"
    printf '%30s elkard / plain loop median %s (runs: %s)\n' '' \
      "$(printf '%s\n' "${to_plain[@]}" | median)" "${to_plain[*]}"
  done
done
