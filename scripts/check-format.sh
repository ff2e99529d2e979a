#!/usr/bin/env bash
# Lists the C++ files that clang-format would change and fails when there is one.
# `scripts/check-format.sh --fix` formats them in place instead.
# The colour tables under pkg_colors/src/color/p_*.cpp are generated and kept as generated.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mapfile -t files < <(git ls-files -co --exclude-standard '*.cpp' '*.h' \
  | grep -v -E '^pkg_colors/src/color/p_[a-z_]+\.cpp$' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# The files of scripts/format-pending.txt wait for their reformatting (it says how).
mapfile -t pending < <(grep -v -E '^(#|$)' scripts/format-pending.txt)
mapfile -t checked < <(printf '%s\n' "${files[@]}" | grep -v -x -F -f <(printf '%s\n' "${pending[@]}" /dev/null))
mapfile -t bad < <(printf '%s\0' "${checked[@]}" | xargs -0 -P "$(nproc)" -n 8 sh -c \
  'for f; do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh)
if ((${#bad[@]})); then
  echo "check-format: not formatted with clang-format (run scripts/check-format.sh --fix):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
