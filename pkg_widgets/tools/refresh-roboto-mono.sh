#!/usr/bin/env bash
# Refreshes the vendored Roboto Mono faces (regular and bold) and their licence from the npm
# package @expo-google-fonts/roboto-mono. Usage: bash pkg_widgets/tools/refresh-roboto-mono.sh
# [version]; without a version the latest one is taken.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
version="${1:-latest}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "@expo-google-fonts/roboto-mono@${version}" >/dev/null)
tar -xzf "$work"/*.tgz -C "$work"

dest="$here/assets/fonts"
mkdir -p "$dest"
cp "$work/package/400Regular/RobotoMono_400Regular.ttf" "$dest/RobotoMono-Regular.ttf"
cp "$work/package/700Bold/RobotoMono_700Bold.ttf" "$dest/RobotoMono-Bold.ttf"
cp "$work/package/LICENSE_FONT" "$dest/LICENSE-RobotoMono.txt"
echo "Roboto Mono $(node -p "require('$work/package/package.json').version" 2>/dev/null || echo "$version") vendored into $dest"
