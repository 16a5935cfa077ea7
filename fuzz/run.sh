#!/usr/bin/env bash
# Builds the fuzzers and runs each of them, side by side, for a bounded time.
# Each starts from its seed corpus (fuzz/corpus/<target>/, never changed by a
# run) and from its working corpus, build/fuzz/corpus/<target>/, which keeps
# what earlier runs found: at the end of a run the inputs it added are merged
# into the working corpus (libFuzzer's -merge=1, so only inputs that bring
# new coverage stay, the smallest preferred).
# Any finding — a crash, a sanitizer report, a broken property, a hang —
# fails the script; the input that caused it is kept under
# build/fuzz/findings/<target>/ and the end of the fuzzer's log is shown.
#
#   bash fuzz/run.sh [seconds per target, default 60] [target ...]
#   bash fuzz/run.sh promote [target ...]
#
# "promote" merges the working corpus into the seed corpus: the inputs that
# reach coverage the seeds do not (the fewest and smallest that do) are
# copied into fuzz/corpus/<target>/, ready to be reviewed and committed.
#
# ELKARD_FUZZ_BUILD overrides the build directory (default build/fuzz).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode=run
if [ "${1:-}" = promote ]; then
  mode=promote
  shift
else
  seconds="${1:-60}"
  shift || true
fi
build="${ELKARD_FUZZ_BUILD:-$root/build/fuzz}"
# shellcheck source=../.ci/build-jobs.sh
source "$root/.ci/build-jobs.sh"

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
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=(fuzz_record fuzz_number fuzz_options fuzz_ephemeris fuzz_run)
fi

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
  -DELKARD_WERROR="${ELKARD_WERROR:-OFF}" >/dev/null
cmake --build "$build" --target "${targets[@]}"

work="$(mktemp -d "${TMPDIR:-/tmp}/elkard-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

seeds_of() { echo "$root/fuzz/corpus/$1"; }
working_corpus_of() { echo "$build/corpus/$1"; }

# Merges the inputs of the directories after the first into the first, as
# far as they add coverage. Output goes to $work/<target>/merge.log.
merge_into() {
  local target=$1
  shift
  "$build/$target" -merge=1 -max_len="${max_len[$target]}" -timeout=10 \
    -artifact_prefix="$work/$target/merge-" "$@" >"$work/$target/merge.log" 2>&1
}

count_files() { find "$1" -maxdepth 1 -type f | wc -l; }

if [ "$mode" = promote ]; then
  status=0
  for target in "${targets[@]}"; do
    mkdir -p "$work/$target"
    seeds="$(seeds_of "$target")"
    working="$(working_corpus_of "$target")"
    if [ ! -d "$working" ] || [ "$(count_files "$working")" -eq 0 ]; then
      echo "$target: no working corpus in $working; run fuzz/run.sh first"
      continue
    fi
    before="$(count_files "$seeds")"
    if ! merge_into "$target" "$seeds" "$working"; then
      tail -n 20 "$work/$target/merge.log" >&2
      echo "$target: merge failed" >&2
      status=1
      continue
    fi
    echo "$target: $(($(count_files "$seeds") - before)) new inputs in fuzz/corpus/$target/" \
      "(from $(count_files "$working") in the working corpus)"
  done
  echo "Review the new files (git status fuzz/corpus), rename any worth a name, and commit them."
  exit "$status"
fi

pids=()
for target in "${targets[@]}"; do
  working="$(working_corpus_of "$target")"
  mkdir -p "$work/$target/new" "$work/$target/findings" "$working"
  (
    cd "$work/$target"
    # New inputs go to the first directory, the other two are only read.
    exec "$build/$target" \
      -max_total_time="$seconds" \
      -max_len="${max_len[$target]}" \
      -timeout=10 \
      -print_final_stats=1 \
      -artifact_prefix="$work/$target/findings/" \
      "$work/$target/new" "$working" "$(seeds_of "$target")" >"$work/$target/log" 2>&1
  ) &
  pids+=($!)
done

failed=0
printf '%-16s %12s %8s %8s %8s %8s %8s\n' target executions exec/s cov ft seconds corpus
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  log="$work/$target/log"
  status=0
  wait "${pids[$i]}" || status=$?

  # Keep what the run found: the working corpus and the new inputs, merged
  # into a fresh directory that then takes the working corpus's place.
  working="$(working_corpus_of "$target")"
  mkdir -p "$work/$target/merged"
  if merge_into "$target" "$work/$target/merged" "$working" "$work/$target/new"; then
    rm -rf "$working"
    mv "$work/$target/merged" "$working"
  else
    failed=1
    echo "---- $target: merging the working corpus failed; it is left as it was" >&2
    tail -n 20 "$work/$target/merge.log" >&2
  fi

  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
  last="$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1 || true)"
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")"
  took="$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")"
  printf '%-16s %12s %8s %8s %8s %8s %8s\n' "$target" "${executions:-?}" "${rate:-?}" \
    "${cov:-?}" "${ft:-?}" "${took:-?}" "$(count_files "$working")"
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
