#!/usr/bin/env bash
# Builds the fuzzers and runs each of them, side by side, for a bounded time
# on a copy of its seed corpus (fuzz/corpus/<target>/ itself never changes).
# Any finding — a crash, a sanitizer report, a broken property, a hang —
# fails the script; the input that caused it is kept under
# build/fuzz/findings/<target>/ and the end of the fuzzer's log is shown.
#
#   bash fuzz/run.sh [seconds per target, default 60] [target ...]
#
# ELKARD_FUZZ_BUILD overrides the build directory (default build/fuzz).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="${ELKARD_FUZZ_BUILD:-$root/build/fuzz}"

# Longest input each target is given: a record, a numeric field or an option
# value (longer than the parser's 64-character buffer), an argument vector,
# eight lanes of orbits, a database of some sixty records.
declare -A max_len=(
  [fuzz_record]=269
  [fuzz_number]=256
  [fuzz_options]=512
  [fuzz_ephemeris]=522
  [fuzz_run]=16384
)
# Extra options: the whole run takes a hundred times longer on a database of
# a megabyte than on a few records, so its fuzzer favours the quick inputs.
declare -A extra=(
  [fuzz_run]=-entropic_scale_per_exec_time=1
)
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=(fuzz_record fuzz_number fuzz_options fuzz_ephemeris fuzz_run)
fi

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j8 --target "${targets[@]}"

work="$(mktemp -d "${TMPDIR:-/tmp}/elkard-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  cp "$root/fuzz/corpus/$target/"* "$work/$target/corpus/"
  (
    cd "$work/$target"
    exec "$build/$target" \
      -max_total_time="$seconds" \
      -max_len="${max_len[$target]}" \
      -timeout=10 \
      -print_final_stats=1 \
      ${extra[$target]:-} \
      -artifact_prefix="$work/$target/findings/" \
      "$work/$target/corpus" >"$work/$target/log" 2>&1
  ) &
  pids+=($!)
done

failed=0
printf '%-16s %12s %8s %8s %8s %8s\n' target executions exec/s cov ft seconds
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  log="$work/$target/log"
  status=0
  wait "${pids[$i]}" || status=$?
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
  last="$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1 || true)"
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")"
  took="$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")"
  printf '%-16s %12s %8s %8s %8s %8s\n' "$target" "${executions:-?}" "${rate:-?}" \
    "${cov:-?}" "${ft:-?}" "${took:-?}"
  if [ "$status" -ne 0 ] || compgen -G "$work/$target/findings/*" >/dev/null; then
    failed=1
    kept="$build/findings/$target"
    mkdir -p "$kept"
    cp "$work/$target/findings/"* "$kept/" 2>/dev/null || true
    cp "$log" "$kept/log"
    echo "---- $target failed (status $status); inputs and log kept in $kept" >&2
    tail -n 40 "$log" >&2
  fi
done
exit "$failed"
