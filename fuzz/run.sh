#!/bin/sh
# run.sh - builds the libFuzzer targets with clang and runs them all at once for a set time.
#
#   fuzz/run.sh [--ci] [--seconds N] [--build DIR] [--jobs J]
#
# Every directory fuzz/corpus/TARGET holds the seeds of the target TARGET.  A normal run (make fuzz)
# starts from the seeds and from what earlier runs found, in fuzz/corpus-run/TARGET (not tracked),
# and adds what it finds there.  A CI run (--ci, make fuzz-ci) starts from the seeds alone in a
# fresh directory, so that it does the same work everywhere.  Inputs that break the target are
# written to DIR/artifacts/.  Prints the executions of each target; exits 1 when a target failed.
set -eu

seconds=300
build=build-fuzz
ci=0
jobs=$(nproc 2>/dev/null || echo 2)
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) ci=1 ;;
    --seconds) seconds=$2; shift ;;
    --build) build=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    *) echo "usage: fuzz/run.sh [--ci] [--seconds N] [--build DIR] [--jobs J]" >&2; exit 2 ;;
  esac
  shift
done

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Every input of a target stays small and fast: longer inputs only repeat page bytes.
max_len=8192
# A single input that runs longer than this, seconds, is reported as a hang.
timeout=30
# Memory of the fuzzing process, megabytes; the targets bound their pages far below it.
rss_limit=4096

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBLOCKSEG_BUILD_FUZZ=ON -DBLOCKSEG_BUILD_TESTS=OFF -DBLOCKSEG_BUILD_TOOL=ON -DBLOCKSEG_WERROR=ON >/dev/null
targets=$(ls fuzz/corpus)
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $targets

mkdir -p "$build/artifacts"

# work_dir TARGET: the corpus directory a target grows (a fresh one in a CI run).
work_dir() {
  if [ "$ci" = 1 ]; then echo "$build/ci-corpus/$1"; else echo "fuzz/corpus-run/$1"; fi
}

# The targets run at the same time, one process each: the run takes $seconds, not that times the
# number of targets.
pids=""
for t in $targets; do
  work=$(work_dir "$t")
  if [ "$ci" = 1 ]; then rm -rf "$work"; fi
  mkdir -p "$work"
  log="$build/$t.log"
  echo "fuzz: $t for $seconds s (log in $log)"
  "$build/fuzz/$t" -max_total_time="$seconds" -max_len=$max_len -timeout=$timeout \
    -rss_limit_mb=$rss_limit -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
    "$work" "fuzz/corpus/$t" >"$log" 2>&1 &
  pids="$pids $!"
done

status=0
set -- $pids
for t in $targets; do
  if wait "$1"; then
    result=ok
  else
    result=FAILED
    status=1
  fi
  shift
  work=$(work_dir "$t")
  log="$build/$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  corpus=$(ls "$work" | wc -l)
  echo "fuzz: $t: $result, ${runs:-?} executions, $corpus inputs in $work"
  if [ "$result" = FAILED ]; then
    grep -m 5 -E 'ERROR|runtime error|fuzz_[a-z_]+:' "$log" >&2 || true
    ls "$build/artifacts/$t-"* 2>/dev/null >&2 || true
  fi
done
exit $status
