#!/usr/bin/env bash
# Sets up the machine, builds the application and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build"
app="$root/build/korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing"
if [ ! -x "$app" ]; then
  echo "run: the application's window is not built yet; everything else was built." >&2
  exit 1
fi
exec "$app" "$@"
