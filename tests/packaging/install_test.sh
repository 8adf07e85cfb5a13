#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR CC HOST_FLAGS SOURCE_DIR WORK_DIR
#
# Installs the build into a temporary prefix with `cmake --install`, checks what was installed (header
# under blockseg/, library with its soname, no path of the source or build tree in the installed
# files), then
# builds examples/host.c against the installed files twice, with pkg-config and with find_package,
# runs both and compares their blocks with host_expected.txt.  Logs and programs stay in WORK_DIR.
set -euo pipefail
cmake=$1 build=$2 cc=$3 host_flags=$4 src=$5 work=$6

fail() { echo "install test: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
host=$src/examples/host.c
expected=$src/tests/packaging/host_expected.txt

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

[ -f "$prefix/include/blockseg/layout_api.h" ] || fail "no include/blockseg/layout_api.h under $prefix"
lib=$(find "$prefix" -name libblockseg.so -print -quit)
[ -n "$lib" ] || fail "no libblockseg.so under $prefix"
soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libblockseg.so.0 ] || fail "$lib: soname '$soname', expected libblockseg.so.0"
[ -e "$(dirname "$lib")/$soname" ] || fail "no $soname beside $lib"
if grep -rl --binary-files=without-match -F -e "$src" -e "$build" "$prefix" >"$work/leaks.txt"; then
  fail "installed files name the source or build tree: $(tr '\n' ' ' <"$work/leaks.txt")"
fi

# check_host NAME PROGRAM: runs a built host and compares its output with the expected blocks.
check_host() {
  "$2" >"$work/$1.out" || fail "$1: the host failed"
  diff -u "$expected" "$work/$1.out" || fail "$1: the host printed other blocks than expected"
}

# 1. pkg-config, as a Makefile would do it.
pc=$(find "$prefix" -name blockseg.pc -print -quit)
[ -n "$pc" ] || fail "no blockseg.pc under $prefix"
export PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(pkg-config --variable=libdir blockseg)
# shellcheck disable=SC2046,SC2086  # the flags are lists of words
"$cc" $host_flags -std=c99 -Wall -Wextra -Wpedantic -Wconversion -Werror "$host" \
  $(pkg-config --cflags --libs blockseg) "-Wl,-rpath,$libdir" -o "$work/host-pkgconfig" ||
  fail "pkg-config: the host does not build"
check_host pkgconfig "$work/host-pkgconfig"

# 2. find_package(blockseg) and the imported target blockseg::blockseg.
"$cmake" -S "$src/tests/packaging/consumer" -B "$work/consumer" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$host_flags" \
  -DHOST_SOURCE="$host" >"$work/consumer.log" 2>&1 &&
  "$cmake" --build "$work/consumer" >>"$work/consumer.log" 2>&1 ||
  { cat "$work/consumer.log" >&2; fail "find_package: the host does not build"; }
check_host find_package "$work/consumer/host"
