#!/usr/bin/env bash
# Configures and builds the project into build/ (or the folder given as $1 with extra cmake args):
# every target, or only those named in QV_BUILD_TARGETS (blank-separated).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
cmake -S "$root" -B "$dir" -G Ninja -DQV_WERROR=ON "$@" >/dev/null
targets=()
for target in ${QV_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
