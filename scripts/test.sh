#!/usr/bin/env bash
# Sets up the machine, checks that every C++ file is formatted, builds everything and runs every
# test: the whole suite, then a Release build (its -O3 warnings differ from the default's), the
# tests labelled "sanitize" under AddressSanitizer and UndefinedBehaviorSanitizer, the tests
# labelled "tsan" under ThreadSanitizer, and a minute of each fuzz target from its seed corpus.
# Tests run with a private HOME and private settings.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

echo "== format"
bash "$root/scripts/check-format.sh"

jobs="$(nproc)"
export CTEST_OUTPUT_ON_FAILURE=1

# The default, Release, ASan and TSan builds are unity builds: each target's sources merged into
# a few translation units, which parse the Qt and GoogleTest headers once for several sources. The
# builds here carry debug information of line tables only (-g1): enough for backtraces and
# sanitizer reports, and about 30% less work for the compiler than full -g. mold links where
# installed (cmake/QvPackage.cmake). Figures: docs/test-command-timing.md.
unity=(-DCMAKE_UNITY_BUILD=ON)
lines=-g1

echo "== build and test"
bash "$root/scripts/build.sh" "$root/build" "${unity[@]}" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $lines -DNDEBUG"
ctest --test-dir "$root/build" -j "$jobs" --timeout 600 --no-tests=error

echo "== optimised build (Release, -O3), warnings as errors"
bash "$root/scripts/build.sh" "$root/build-release" "${unity[@]}" -DCMAKE_BUILD_TYPE=Release

echo "== address and undefined-behaviour sanitizers"
bash "$root/scripts/build.sh" "$root/build-asan" "${unity[@]}" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="$lines" -DQV_SANITIZE=address,undefined -DQV_TEST_LABEL=sanitize
LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp" \
  ctest --test-dir "$root/build-asan" -j "$jobs" --timeout 900 -L sanitize --no-tests=ignore

echo "== thread sanitizer"
bash "$root/scripts/build.sh" "$root/build-tsan" "${unity[@]}" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="$lines" -DQV_SANITIZE=thread -DQV_TEST_LABEL=tsan
TSAN_OPTIONS="halt_on_error=1 suppressions=$root/scripts/tsan.supp" \
  ctest --test-dir "$root/build-tsan" -j "$jobs" --timeout 900 -L tsan --no-tests=ignore

echo "== fuzzing, a minute of each target side by side"
bash "$root/scripts/fuzz.sh" --time 60
