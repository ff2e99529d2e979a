#!/usr/bin/env bash
# Lists the C++ files that clang-format would change, and the bodies of if, else, for and while
# without braces (scripts/check-braces.awk), and fails when there is one.
# `scripts/check-format.sh --fix` formats them in place instead (braces are added by hand or with
# the clang-tidy command in check-braces.awk).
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
mapfile -t bad < <(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 8 sh -c \
  'for f; do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh)
if ((${#bad[@]})); then
  echo "check-format: not formatted with clang-format (run scripts/check-format.sh --fix):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
mapfile -t loose < <(awk -f scripts/check-braces.awk "${files[@]}")
if ((${#loose[@]})); then
  echo "check-format: a body without braces (see scripts/check-braces.awk):"
  printf '  %s\n' "${loose[@]}"
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
