#!/usr/bin/env bash
# Runs every benchmark of a benchmark build.
set -euo pipefail
build=${1:?benchmark build folder}
for bench in "$build"/bench/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench"
done
