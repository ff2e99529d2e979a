#!/usr/bin/env bash
# Copies the two flag drawings the language picker shows from Debian's iso-flags-svg package.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get download iso-flags-svg
dpkg-deb -x iso-flags-svg_*.deb x
cp x/usr/share/iso-flags-svg/country-4x3/nl.svg x/usr/share/iso-flags-svg/country-4x3/us.svg "$here/"
cp x/usr/share/doc/iso-flags-svg/copyright "$here/COPYING.flags"
