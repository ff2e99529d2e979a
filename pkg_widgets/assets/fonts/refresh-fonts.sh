#!/usr/bin/env bash
# Copies the monospace font of the value labels (Roboto Mono, latin, regular and bold) from the
# npm package @fontsource/roboto-mono, with its licence (SIL Open Font License 1.1).
set -euo pipefail
version="${1:-5.3.0}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
npm pack "@fontsource/roboto-mono@${version}" >/dev/null
tar xzf fontsource-roboto-mono-*.tgz
cp package/files/roboto-mono-latin-400-normal.woff package/files/roboto-mono-latin-700-normal.woff "$here/"
cp package/LICENSE "$here/LICENSE.RobotoMono"
