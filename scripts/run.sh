#!/usr/bin/env bash
# Sets up the machine, builds the application and starts its window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build"
app="$root/build/korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing"
# The application starts from the user's Documents and Downloads folders, which a desktop
# session makes; a fresh machine's account may not have them yet.
mkdir -p "${HOME:?}/Documents" "$HOME/Downloads"
exec "$app" "$@"
