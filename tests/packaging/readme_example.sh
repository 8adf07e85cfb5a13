#!/usr/bin/env bash
# readme_example.sh README HOST_C - fails unless the first C code block of the README is the file
# HOST_C line for line, so that the example readers copy is the one the packaging test builds.
set -euo pipefail
readme=$1 host=$2

if ! diff -u "$host" <(awk '/^```c$/ { inside = 1; next } inside && /^```$/ { exit } inside' "$readme"); then
  echo "$readme: its C example differs from $host (above: - file, + README)" >&2
  exit 1
fi
