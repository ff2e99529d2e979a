#!/usr/bin/env bash
# Sets up the machine, builds the application and starts its window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
# The application alone: the tests, benchmarks and gallery are built by the test command.
QV_BUILD_TARGETS=korv_briefing_to_vyr_briefing bash "$root/scripts/build.sh" "$root/build"
app="$root/build/korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing"
# The application starts from the user's documents and downloads folders, which a desktop
# session makes; a fresh machine's account may not have them yet. They are the ones the desktop's
# user-folder settings name (~/Documenten on a Dutch desktop), else ~/Documents and ~/Downloads.
user_dirs="${XDG_CONFIG_HOME:-${HOME:?}/.config}/user-dirs.dirs"
folders="$(
  XDG_DOCUMENTS_DIR="" XDG_DOWNLOAD_DIR=""
  # shellcheck disable=SC1090
  if [ -r "$user_dirs" ]; then . "$user_dirs"; fi
  printf '%s\n%s\n' "${XDG_DOCUMENTS_DIR:-$HOME/Documents}" "${XDG_DOWNLOAD_DIR:-$HOME/Downloads}"
)"
while IFS= read -r folder; do mkdir -p "$folder"; done <<<"$folders"
exec "$app" "$@"
