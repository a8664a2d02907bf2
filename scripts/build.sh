#!/usr/bin/env bash
# Configures into build/ and builds the targets named as arguments, or
# everything without arguments (scripts/run names the program and its tools).
# The tests and benchmarks are configured where GoogleTest is installed;
# TOMEVALE_TESTS=ON (scripts/test) requires them, TOMEVALE_TESTS=OFF leaves them out.
# JOBS limits the compilers run at once (default: one per processor), for a PC
# with little memory: JOBS=2 scripts/run
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "JOBS must be a whole number above 0, not \"$jobs\"" >&2; exit 1; }
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DTOMEVALE_TESTS="${TOMEVALE_TESTS:-AUTO}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$root/build" -j "$jobs" "${targets[@]}"
