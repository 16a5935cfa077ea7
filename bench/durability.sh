#!/usr/bin/env bash
# The cost of putting the catalogue safely on the disk: `elkard -e 30` on the
# 1 420 000-record database as it is, against the same run under eatmydata
# (Debian package eatmydata), which turns every sync into nothing, the two
# alternating; prints the median wall times and their ratio.
#
#   bash bench/durability.sh [repetitions]      (default 7)
#
# The database is generated once into ${ELKARD_BENCH_DIR:-/tmp/elkard-bench},
# where bench/run_whole.sh keeps it too.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repetitions=${1:-7}
work=${ELKARD_BENCH_DIR:-/tmp/elkard-bench}

command -v eatmydata >/dev/null || { echo "needs eatmydata (Debian package: eatmydata)" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package: time)" >&2; exit 1; }
# shellcheck source=../.ci/build-jobs.sh
source .ci/build-jobs.sh
cmake --workflow --preset bench >/dev/null
build=build/bench
elkard=$PWD/$build/elkard

dir=$work/1420000
mkdir -p "$dir"
if [ ! -s "$dir/elkard.dat" ]; then
  "$build/tools/make_database" examples/elkard.dat 1420000 "$dir/elkard.dat"
fi

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
wall() { (cd "$dir" && /usr/bin/time -f '%e' "$@" -e 30 2>&1 >/dev/null | tail -n 1); }

synced=() unsynced=() ratios=()
for ((i = 1; i <= repetitions; i++)); do
  s=$(wall "$elkard")
  u=$(wall eatmydata "$elkard")
  synced+=("$s") unsynced+=("$u")
  ratios+=("$(awk -v s="$s" -v u="$u" 'BEGIN { printf "%.3f", s / u }')")
done
printf '1420000 records: wall %s s with the syncs, %s s without (medians); ratio median %s (runs: %s)\n' \
  "$(printf '%s\n' "${synced[@]}" | median)" \
  "$(printf '%s\n' "${unsynced[@]}" | median)" \
  "$(printf '%s\n' "${ratios[@]}" | median)" \
  "${ratios[*]}"
