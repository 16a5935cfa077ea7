#!/usr/bin/env bash
# Whole-run benchmark: times `elkard -e 30` on large generated databases
# against the Kepler time of the same database (the two Kepler solutions of
# every record, one after the other), alternating the two, and prints the
# median ratio and the peak memory.
#
#   bash bench/run_whole.sh [repetitions]      (default 5)
#
# Databases are generated once into ${ELKARD_BENCH_DIR:-/tmp/elkard-bench}.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repetitions=${1:-5}
work=${ELKARD_BENCH_DIR:-/tmp/elkard-bench}

cmake --workflow --preset release >/dev/null
build=build/release
elkard=$PWD/$build/elkard

command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package: time)" >&2; exit 1; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for count in 142000 1420000; do
  dir=$work/$count
  mkdir -p "$dir"
  if [ ! -s "$dir/elkard.dat" ]; then
    "$build/bench/whole_run/make_database" examples/elkard.dat "$count" "$dir/elkard.dat"
  fi
  ratios=() walls=() cpus=() rsss=() keplers=()
  for ((i = 1; i <= repetitions; i++)); do
    stats=$(cd "$dir" && /usr/bin/time -f '%e %U %S %M' "$elkard" -e 30 2>&1 >/dev/null | tail -n 1)
    read -r wall user sys rss <<<"$stats"
    kepler=$("$build/bench/whole_run/kepler_time" "$dir/elkard.dat" | sed -n 's/.*Kepler time \([0-9.]*\) s.*/\1/p')
    walls+=("$wall") cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')")
    rsss+=("$rss") keplers+=("$kepler")
    ratios+=("$(awk -v w="$wall" -v k="$kepler" 'BEGIN { printf "%.3f", w / k }')")
  done
  printf '%8d records: elkard wall %s s (median), cpu %s s, Kepler time %s s, peak RSS %s KiB; ratio median %s (runs: %s)\n' \
    "$count" \
    "$(printf '%s\n' "${walls[@]}" | median)" \
    "$(printf '%s\n' "${cpus[@]}" | median)" \
    "$(printf '%s\n' "${keplers[@]}" | median)" \
    "$(printf '%s\n' "${rsss[@]}" | sort -n | tail -n 1)" \
    "$(printf '%s\n' "${ratios[@]}" | median)" \
    "${ratios[*]}"
done
