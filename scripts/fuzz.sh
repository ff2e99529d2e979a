#!/usr/bin/env bash
# Builds the fuzz targets (clang, everything they reach instrumented, in build-fuzz/) and runs
# them from their seed corpus, their kept regression inputs and what earlier runs found.
#
#   scripts/fuzz.sh [--time SECONDS] [--workers N] [--out DIR] [TARGET...]
#
#   --time     how long each target runs (default 60)
#   --workers  processes per target (default 1). With one, the first finding stops the run and
#              fails the script (the test command's short run). With more, libFuzzer's fork mode
#              keeps going past findings and collects them all (a long campaign).
#   --out      where the corpus grows and findings go (default build-fuzz/fuzz); per target:
#              OUT/TARGET/corpus (new inputs), OUT/TARGET/findings (crash-*, leak-*, timeout-*,
#              oom-* inputs), OUT/TARGET/log (libFuzzer's output)
#   TARGET     spreadsheet and/or manifest (default both, run side by side)
#
# Runs at low priority (nice). Exits non-zero when a target found anything. A finding is replayed
# with: build-fuzz/pkg_<target>/qv_<target>_fuzzer FILE
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
seconds=60
workers=1
out="$build/fuzz"
targets=()
while (($#)); do
  case "$1" in
    --time) seconds="$2"; shift 2 ;;
    --workers) workers="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    spreadsheet | manifest) targets+=("$1"); shift ;;
    *) echo "fuzz.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
((${#targets[@]})) || targets=(spreadsheet manifest)

# clang 16: clang 14's front end lacks what libstdc++ 12's std::source_location needs.
cc=clang-16
cxx=clang++-16
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DQV_WERROR=ON -DQV_BUILD_FUZZERS=ON \
  -DQV_BUILD_BENCHMARKS=OFF -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  "${launcher[@]}" >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=("qv_${t}_fuzzer" "qv_${t}_fuzz_seeds"); done
nice cmake --build "$build" -j "$(nproc)" --target "${build_targets[@]}"

# Reports name functions and lines; clang-16 does not find the symbolizer of the default llvm.
if symbolizer="$(command -v llvm-symbolizer)"; then export ASAN_SYMBOLIZER_PATH="$symbolizer"; fi

dictionary() {
  case "$1" in
    spreadsheet) echo "$root/pkg_spreadsheet/fuzz/xml.dict" ;;
    manifest) echo "$root/pkg_manifest/fuzz/yaml.dict" ;;
  esac
}

run() {
  local t="$1" dir="$out/$1"
  local fuzzer="$build/pkg_$t/qv_${t}_fuzzer"
  local regressions="$root/pkg_$t/tests/data/fuzz-regressions"
  rm -rf "$dir/seeds"
  mkdir -p "$dir/corpus" "$dir/findings"
  "$build/pkg_$t/qv_${t}_fuzz_seeds" "$dir/seeds"
  local inputs=("$dir/corpus" "$dir/seeds")
  if [ -d "$regressions" ]; then inputs+=("$regressions"); fi
  local options=(-dict="$(dictionary "$t")" -max_total_time="$seconds" -timeout=10
    -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$dir/findings/")
  if ((workers > 1)); then
    options+=(-fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  # New inputs go to the first folder; the others are only read.
  nice "$fuzzer" "${options[@]}" "${inputs[@]}" >"$dir/log" 2>&1
}

# Findings of earlier runs stay where they are; only this run's are counted.
mkdir -p "$out"
started="$out/.started"
touch "$started"
status=0
pids=()
for t in "${targets[@]}"; do
  run "$t" &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if ! wait "${pids[$i]}"; then status=1; fi
  findings=$(find "$out/$t/findings" -type f -newer "$started" | wc -l)
  # The last status line: coverage edges (cov), features (ft), corpus, speed.
  echo "fuzz $t: $(grep -E '^#[0-9]+.*(DONE|cov:)' "$out/$t/log" | tail -1 | tr -s ' \t' ' ')"
  echo "fuzz $t: $findings finding(s) in $out/$t/findings"
  if ((findings)); then
    status=1
    tail -n 60 "$out/$t/log"
  fi
done
exit "$status"
