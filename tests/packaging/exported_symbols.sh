#!/usr/bin/env bash
# exported_symbols.sh NM LIBRARY - fails unless the library's dynamic symbol table defines exactly one
# symbol, the function local_topdown (the linker's own _init/_fini/_edata/_end/__bss_start aside).
set -euo pipefail
nm=$1 lib=$2

symbols=$("$nm" -D --defined-only "$lib" | awk '{ print $(NF - 1), $NF }' |
          grep -Ev ' (_init|_fini|_edata|_end|__bss_start)$' || true)
if [ "$symbols" != "T local_topdown" ]; then
  echo "$lib: expected exactly the function local_topdown to be exported, found:" >&2
  echo "${symbols:-(nothing)}" >&2
  exit 1
fi
