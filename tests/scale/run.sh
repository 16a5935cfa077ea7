#!/usr/bin/env bash
# Scale test (not part of the default test run): converts a database of nine
# million records, over 2 GiB, and checks that
#   - every record is processed and the summary's counts match the catalogue
#     (written = lines = size / 137, every line ending in CR LF), so file
#     sizes and counters beyond 2^31 bytes hold;
#   - the peak resident memory is that of a run of 142 000 records: it does
#     not grow with the database, and stays within 8 MiB.
# It needs some 4 GB of free disk space in the scratch directory and removes
# its files when it ends.
#
#   bash tests/scale/run.sh [records, default 9000000]
#
# ELKARD_SCALE_BUILD overrides the build directory (default build/scale),
# TMPDIR the place of the scratch directory.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
records="${1:-9000000}"
small_records=142000
rss_limit_kib=8192
rss_growth_limit_kib=256  # allowed difference between the two runs
build="${ELKARD_SCALE_BUILD:-$root/build/scale}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DELKARD_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j8 --target elkard make_database >/dev/null
make_database="$(find "$build" -name make_database -type f -perm -u+x | head -n 1)"

work="$(mktemp -d "${TMPDIR:-/tmp}/elkard-scale.XXXXXX")"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "scale test FAILED: $*" >&2
  exit 1
}

summary_count() {  # <console file> <text before the number>
  sed -n "s/^$2: \([0-9]*\)$/\1/p" "$1"
}

# Converts a generated database of $1 records; sets rss_kib.
convert() {
  local count="$1" dir="$work/run-$1"
  mkdir "$dir"
  "$make_database" "$root/examples/elkard.dat" "$count" "$dir/elkard.dat"
  local database_size
  database_size="$(stat -c %s "$dir/elkard.dat")"
  [ "$database_size" -eq $((count * 268)) ] || fail "database of $database_size bytes for $count records"

  local status=0
  (cd "$dir" && /usr/bin/time -v -o "$dir/time" "$build/elkard" >"$dir/console") || status=$?
  [ "$status" -eq 0 ] || fail "elkard ended with status $status: $(cat "$dir/console")"

  local processed written catalogue_size lines crlf_lines
  processed="$(summary_count "$dir/console" "Number of asteroids processed")"
  written="$(summary_count "$dir/console" "Number of asteroids written to file")"
  catalogue_size="$(stat -c %s "$dir/asteroid.cat")"
  lines=$((catalogue_size / 137))
  crlf_lines="$(LC_ALL=C grep -c $'\r$' "$dir/asteroid.cat" || true)"
  rss_kib="$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$dir/time")"
  local elapsed
  elapsed="$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): *//p' "$dir/time")"

  printf '%9d records: database %11d bytes, processed %d, written %d, catalogue %d bytes (%d lines), %s, peak RSS %d KiB\n' \
    "$count" "$database_size" "$processed" "$written" "$catalogue_size" "$lines" "$elapsed" "$rss_kib"

  [ "$processed" = "$count" ] || fail "processed $processed of $count records"
  [ $((catalogue_size % 137)) -eq 0 ] || fail "catalogue of $catalogue_size bytes is not whole lines"
  [ "$written" = "$lines" ] || fail "summary says $written lines written, the catalogue has $lines"
  [ "$crlf_lines" = "$lines" ] || fail "$crlf_lines of $lines lines end in CR LF"
  [ "$(ls "$dir")" = "$(printf 'asteroid.cat\nconsole\nelkard.dat\ntime')" ] ||
    fail "unexpected files: $(ls "$dir" | tr '\n' ' ')"
  rm -rf "$dir"
}

convert "$small_records"
small_rss_kib="$rss_kib"
convert "$records"
large_rss_kib="$rss_kib"

[ "$large_rss_kib" -le "$rss_limit_kib" ] || fail "peak RSS $large_rss_kib KiB is above $rss_limit_kib KiB"
[ $((large_rss_kib - small_rss_kib)) -le "$rss_growth_limit_kib" ] ||
  fail "peak RSS grew from $small_rss_kib KiB to $large_rss_kib KiB with the database"
echo "scale test passed: peak RSS $small_rss_kib KiB for $small_records records, $large_rss_kib KiB for $records"
