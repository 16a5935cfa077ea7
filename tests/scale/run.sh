#!/usr/bin/env bash
# Scale test (not part of the default test run): converts a database of nine
# million records, over 2 GiB, once whole and once with -e 30, and checks that
#   - every record is processed and the summary's counts match the catalogue
#     (written = lines = size / 137, every line ending in CR LF), so file
#     sizes and counters beyond 2^31 bytes hold;
#   - the written counts, with and without -e, are those of a second count
#     (count_kept: its own plain reading of the file, each record decided on
#     its own with the Sun computed afresh), and -e 30 drops some records
#     but not all;
#   - the peak resident memory is that of a run of 142 000 records: it does
#     not grow with the database, and stays within 8 MiB, with or without -e.
# The database is the example's records repeated, the mean anomaly moved on
# for each copy, so the elongations differ from copy to copy. The test needs
# some 4 GB of free disk space in the scratch directory and removes its files
# when it ends.
#
#   bash tests/scale/run.sh [records, default 9000000]
#
# ELKARD_SCALE_BUILD overrides the build directory (default build/scale),
# TMPDIR the place of the scratch directory.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
records="${1:-9000000}"
small_records=142000
minimum=30
rss_limit_kib=8192
rss_growth_limit_kib=256  # allowed difference between the small and the large runs
build="${ELKARD_SCALE_BUILD:-$root/build/scale}"

# A build of its own (tests/scale/CMakeLists.txt): no test or benchmark
# packages needed.
# shellcheck source=../../.ci/build-jobs.sh
source "$root/.ci/build-jobs.sh"
cmake -S "$root/tests/scale" -B "$build" >/dev/null
cmake --build "$build" >/dev/null
elkard="$build/elkard/elkard"
make_database="$build/tools/make_database"
count_kept="$build/count_kept"

work="$(mktemp -d "${TMPDIR:-/tmp}/elkard-scale.XXXXXX")"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "scale test FAILED: $*" >&2
  exit 1
}

summary_count() {  # <console file> <text before the number>
  sed -n "s/^$2: \([0-9]*\)$/\1/p" "$1"
}

# Generates a database of $1 records in the directory $2.
generate() {
  local count="$1" dir="$2"
  mkdir -p "$dir"
  "$make_database" "$root/examples/elkard.dat" "$count" "$dir/elkard.dat"
  local size
  size="$(stat -c %s "$dir/elkard.dat")"
  [ "$size" -eq $((count * 268)) ] || fail "database of $size bytes for $count records"
}

# Runs elkard in $1 with the options that follow and checks the summary
# against the catalogue; sets processed, written, rss_kib. The catalogue is
# removed afterwards.
convert() {
  local dir="$1"
  shift
  local status=0
  (cd "$dir" && /usr/bin/time -v -o "$dir/time" "$elkard" "$@" >"$dir/console") || status=$?
  [ "$status" -eq 0 ] || fail "elkard $* ended with status $status: $(cat "$dir/console")"

  local catalogue_size lines crlf_lines elapsed count
  count=$(($(stat -c %s "$dir/elkard.dat") / 268))
  processed="$(summary_count "$dir/console" "Number of asteroids processed")"
  written="$(summary_count "$dir/console" "Number of asteroids written to file")"
  catalogue_size="$(stat -c %s "$dir/asteroid.cat")"
  lines=$((catalogue_size / 137))
  crlf_lines="$(LC_ALL=C grep -c $'\r$' "$dir/asteroid.cat" || true)"
  rss_kib="$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$dir/time")"
  elapsed="$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): *//p' "$dir/time")"

  printf '%9d records, %-13s processed %d, written %d, catalogue %d bytes (%d lines), %s, peak RSS %d KiB\n' \
    "$count" "elkard${*:+ $*}:" "$processed" "$written" "$catalogue_size" "$lines" "$elapsed" "$rss_kib"

  [ "$processed" = "$count" ] || fail "processed $processed of $count records"
  [ $((catalogue_size % 137)) -eq 0 ] || fail "catalogue of $catalogue_size bytes is not whole lines"
  [ "$written" = "$lines" ] || fail "summary says $written lines written, the catalogue has $lines"
  [ "$crlf_lines" = "$lines" ] || fail "$crlf_lines of $lines lines end in CR LF"
  [ "$(ls "$dir")" = "$(printf 'asteroid.cat\nconsole\nelkard.dat\ntime')" ] ||
    fail "unexpected files: $(ls "$dir" | tr '\n' ' ')"
  rm -f "$dir/asteroid.cat" "$dir/console" "$dir/time"
}

generate "$small_records" "$work/small"
convert "$work/small"
small_rss_kib="$rss_kib"
rm -rf "$work/small"

generate "$records" "$work/large"
start=$SECONDS
counts="$("$count_kept" "$work/large/elkard.dat" 0 "$minimum")"
kept_at_0="$(awk '$1 == "0" { print $2 }' <<<"$counts")"
kept_at_minimum="$(awk -v m="$minimum" '$1 == m { print $2 }' <<<"$counts")"
printf '%9d records, %-13s %d kept at 0, %d at %s degrees, %d s\n' \
  "$records" count_kept: "$kept_at_0" "$kept_at_minimum" "$minimum" $((SECONDS - start))

convert "$work/large"
large_rss_kib="$rss_kib"
[ "$written" = "$kept_at_0" ] || fail "elkard wrote $written records, count_kept keeps $kept_at_0"

convert "$work/large" -e "$minimum"
filtered_rss_kib="$rss_kib"
[ "$written" = "$kept_at_minimum" ] ||
  fail "elkard -e $minimum wrote $written records, count_kept keeps $kept_at_minimum"
if [ "$written" -eq 0 ] || [ "$written" -eq "$records" ]; then
  fail "elkard -e $minimum wrote $written of $records records: the filter dropped all or none"
fi

for rss in "$large_rss_kib" "$filtered_rss_kib"; do
  [ "$rss" -le "$rss_limit_kib" ] || fail "peak RSS $rss KiB is above $rss_limit_kib KiB"
  [ $((rss - small_rss_kib)) -le "$rss_growth_limit_kib" ] ||
    fail "peak RSS grew from $small_rss_kib KiB to $rss KiB with the database"
done
echo "scale test passed: peak RSS $small_rss_kib KiB for $small_records records," \
  "$large_rss_kib KiB for $records, $filtered_rss_kib KiB for $records with -e $minimum"
