#!/usr/bin/env bash
# Whole-run benchmark: times elkard with -e 30 and without -e on large
# generated databases against the conversion floor (the tool built with a
# filter that keeps every record and computes nothing: the same reading,
# cutting and writing), alternating floor and tool, and prints the median
# wall time of each, the median of the per-pair ratios and the peak memory.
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

command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package: time)" >&2; exit 1; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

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
    ratios=() walls=() floors=() rsss=()
    for ((i = 1; i <= repetitions; i++)); do
      read -r floor_wall _ <<<"$(cd "$dir" && timed "$floor" "${args[@]}")"
      read -r wall rss <<<"$(cd "$dir" && timed "$elkard" "${args[@]}")"
      walls+=("$wall") floors+=("$floor_wall") rsss+=("$rss")
      ratios+=("$(awk -v w="$wall" -v f="$floor_wall" 'BEGIN { printf "%.3f", w / f }')")
    done
    printf '%8d records, %-10s: elkard %s s, floor %s s (medians), ratio median %s (runs: %s), peak RSS %s KiB\n' \
      "$count" "$option" \
      "$(printf '%s\n' "${walls[@]}" | median)" \
      "$(printf '%s\n' "${floors[@]}" | median)" \
      "$(printf '%s\n' "${ratios[@]}" | median)" \
      "${ratios[*]}" \
      "$(printf '%s\n' "${rsss[@]}" | sort -n | tail -n 1)"
  done
done
