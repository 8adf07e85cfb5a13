#!/usr/bin/env bash
# embed_test.sh CMAKE CC CXX FLAGS SOURCE_DIR WORK_DIR [EMULATOR [TOOLCHAIN_FILE]]
#
# Builds blockseg inside a host project (tests/packaging/embedding) with the given compilers and
# flags, as a project that embeds it with add_subdirectory would, then runs examples/host.c built
# there and compares its blocks with host_expected.txt.  A cross build passes its toolchain file and
# the emulator that runs the host.  Logs stay in WORK_DIR.
set -euo pipefail
cmake=$1 cc=$2 cxx=$3 flags=$4 src=$5 work=$6 emulator=${7:-} toolchain=${8:-}

fail() { echo "embed test: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
"$cmake" -S "$src/tests/packaging/embedding" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_CXX_FLAGS="$flags" -DBLOCKSEG_SOURCE="$src" -DHOST_SOURCE="$src/examples/host.c" \
  ${toolchain:+"-DCMAKE_TOOLCHAIN_FILE=$toolchain"} \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "the host project does not configure"; }
"$cmake" --build "$work/build" -j 2 >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "the host project does not build"; }
# shellcheck disable=SC2086  # the emulator is a command line
$emulator "$work/build/host" >"$work/host.out" || fail "the host failed"
diff -u "$src/tests/packaging/host_expected.txt" "$work/host.out" || fail "the host printed other blocks than expected"
