#!/usr/bin/env bash
# Builds the reader fuzz targets with clang-14's libFuzzer, AddressSanitizer and UBSan in build-fuzz/
# and runs them all at once, each fuzzing for the given time (the replay of the corpus at each start
# not counted), seeded from tests/fuzz/seeds/<target>/ and tests/fuzz/corpus/<target>/. Every input
# that crashed a reader, ran over 10 s or asked for more than 1 GB is copied into
# tests/fuzz/corpus/<target>/, which the replay test (an ordinary ctest test) reads back in every
# build. Not part of .ci/run.
#
# Usage: tests/fuzz/run.sh [seconds per target, default 1800] [target...]   (default: every target)
# One executable serves every target, named by ZEBLIN_FUZZ_TARGET: the targets are those the readers'
# table names (ZEBLIN_FUZZ_TARGET=list build-fuzz/bin/zeblin_fuzz prints them), and one input is
# tried again with ZEBLIN_FUZZ_TARGET=<target> build-fuzz/bin/zeblin_fuzz <file>.
# Environment: ZEBLIN_JOBS build jobs (default 3); ZEBLIN_FUZZ_WORK folder of the growing corpora and
# the logs, outside the repository (default /tmp/zeblin-fuzz); ZEBLIN_FUZZ_NICE (default 10).
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD

seconds=${1:-1800}
[ $# -gt 0 ] && shift
targets=("$@")
work=${ZEBLIN_FUZZ_WORK:-/tmp/zeblin-fuzz}
jobs=${ZEBLIN_JOBS:-3}
niceness=${ZEBLIN_FUZZ_NICE:-10}

export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$repo"
export CCACHE_INODECACHE=true
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DZEBLIN_FUZZ=ON >/dev/null
# gold warns about every sanitizer symbol it cannot export; only the rest is shown.
nice -n "$niceness" cmake --build build-fuzz -j "$jobs" --target zeblin_fuzz |
  { grep -v "Cannot export local symbol" || true; }
fuzzer="$repo/build-fuzz/bin/zeblin_fuzz"
# The targets are the readers' table's (and those of the files that are no data files), as the
# program lists them.
mapfile -t all_targets < <(ZEBLIN_FUZZ_TARGET=list "$fuzzer")
[ ${#all_targets[@]} -gt 0 ] || { echo "$fuzzer lists no targets" >&2; exit 2; }
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

# Leak checking stays off: wx, VTK and fontconfig keep caches until exit. UBSan findings stop the
# input like a crash.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:symbolize=1:quarantine_size_mb=64
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$repo/.ci/ubsan.supp"

# 10 s a file is a hang; 1 GB for one allocation is far more than any input under 64 KiB justifies.
fuzz_flags=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=65536 -print_final_stats=1)

# One process per target, started again after each finding until it has fuzzed for its time: libFuzzer
# stops at the first one, and its fork mode pays the start of VTK, wx and OCCT for every short job.
# The time counts from the end of each process's replay of the corpus (libFuzzer's INITED line), so
# that a large kept corpus does not eat the time for new inputs.
fuzz_target() {
  local t=$1 budget=$seconds f
  # The kept findings seed the campaign only when they pass under its limits: one that still fails
  # there (a library asking for more memory than the limit, which the release build survives) would
  # stop every restart at it. The replay test still reads them all.
  for f in "$repo/tests/fuzz/corpus/$t"/*; do
    [ -f "$f" ] || continue
    if (cd "$work/$t" && ZEBLIN_FUZZ_TARGET=$t "$fuzzer" "${fuzz_flags[@]}" "$f") >/dev/null 2>&1; then
      cp -n "$f" "$work/$t/kept/"
    else
      echo "not a seed, fails under the limits: $f"
    fi
  done
  local run_log="$work/$t/run.log" pid launched fuzzing now
  while [ "$budget" -gt 0 ]; do
    (
      cd "$work/$t"
      export ZEBLIN_FUZZ_TARGET=$t
      exec nice -n "$niceness" "$fuzzer" "${fuzz_flags[@]}" \
        -artifact_prefix="$work/$t/artifacts/" "$work/$t/corpus" "$repo/tests/fuzz/seeds/$t" "$work/$t/kept"
    ) >"$run_log" 2>&1 &
    pid=$!
    launched=$(date +%s)
    fuzzing=0
    while kill -0 "$pid" 2>/dev/null; do
      now=$(date +%s)
      if [ "$fuzzing" -eq 0 ] && grep -q 'INITED' "$run_log"; then fuzzing=$now; fi
      if [ "$fuzzing" -gt 0 ] && [ $((now - fuzzing)) -ge "$budget" ]; then
        # libFuzzer ends on SIGINT with its final statistics.
        kill -INT "$pid" 2>/dev/null || true
        break
      fi
      sleep 1
    done
    wait "$pid" || true
    cat "$run_log"
    now=$(date +%s)
    # A process that never finished its replay is charged its whole time, so that a replay that
    # fails every time cannot restart for ever.
    budget=$((budget - (fuzzing > 0 ? now - fuzzing : now - launched) - 1))
  done
}

mkdir -p "$work"
# The artifacts folders keep the findings of earlier runs: only those newer than this count as this run's.
stamp="$work/.run-started"
touch "$stamp"
pids=()
for t in "${targets[@]}"; do
  printf '%s\n' "${all_targets[@]}" | grep -qx -- "$t" || { echo "unknown target: $t" >&2; exit 2; }
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts" "$work/$t/kept" "tests/fuzz/corpus/$t"
  fuzz_target "$t" >"$work/$t/log" 2>&1 &
  pids+=($!)
  echo "fuzzing $t for $seconds s (log: $work/$t/log)"
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

# Findings go into the committed corpus under their content hash, so a rerun adds no copy.
echo
printf '%-11s %12s %8s %8s %8s\n' target execs crashes timeouts ooms
for t in "${targets[@]}"; do
  crashes=0 timeouts=0 ooms=0
  for f in "$work/$t/artifacts"/*; do
    [ -f "$f" ] || continue
    case "$(basename "$f")" in
      crash-*) kind=crash ;;
      timeout-* | slow-unit-*) kind=timeout ;;
      oom-*) kind=oom ;;
      *) continue ;;
    esac
    cp -n "$f" "tests/fuzz/corpus/$t/$(basename "$f")"
    [ "$f" -nt "$stamp" ] || continue
    case $kind in
      crash) crashes=$((crashes + 1)) ;;
      timeout) timeouts=$((timeouts + 1)) ;;
      oom) ooms=$((ooms + 1)) ;;
    esac
  done
  # Each run of the target ends with its count of executed inputs.
  execs=$(awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }' "$work/$t/log")
  printf '%-11s %12s %8d %8d %8d\n' "$t" "${execs:-0}" "$crashes" "$timeouts" "$ooms"
done
