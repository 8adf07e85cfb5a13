#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR CC HOST_FLAGS SOURCE_DIR WORK_DIR command|no-command [EMULATOR]
#
# Installs the build into a temporary prefix with `cmake --install`, checks what was installed (header
# under blockseg/, library with its soname, no path of the source or build tree in the installed
# files), then
# builds examples/host.c against the installed files twice, with pkg-config and with find_package,
# runs both and compares their blocks with host_expected.txt.  With `command`, the installed blockseg
# command and its man page are checked too: the command must run from the prefix with the installed
# library.  In a cross build EMULATOR (a command line, such as qemu-aarch64 -L /usr/aarch64-linux-gnu)
# runs the hosts.  Logs and programs stay in WORK_DIR.
set -euo pipefail
cmake=$1 build=$2 cc=$3 host_flags=$4 src=$5 work=$6 with_command=$7 emulator=${8:-}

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
  # shellcheck disable=SC2086  # the emulator is a command line
  $emulator "$2" >"$work/$1.out" || fail "$1: the host failed"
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

# 3. The command, run from the prefix: it must find the library installed beside it.
if [ "$with_command" = command ]; then
  command=$prefix/bin/blockseg
  [ -x "$command" ] || fail "no bin/blockseg under $prefix"
  [ -f "$prefix/share/man/man1/blockseg.1" ] || fail "no share/man/man1/blockseg.1 under $prefix"
  env -u LD_LIBRARY_PATH "$command" --version >"$work/command.out" 2>&1 ||
    { cat "$work/command.out" >&2; fail "the installed command does not run"; }
  resolved=$(env -u LD_LIBRARY_PATH ldd "$command" | awk '$1 == "libblockseg.so.0" { print $3 }')
  case $resolved in
    "$prefix"/*) ;;
    *) fail "the installed command loads libblockseg.so.0 from '$resolved', not from $prefix" ;;
  esac
fi
