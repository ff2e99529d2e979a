#!/usr/bin/env bash
# Refreshes the licences of the libraries the application links, which the about box lists:
# each one is the copyright file of the installed Debian package that holds the library, and the
# texts of the GNU licences under which Qt is used (the LGPL version 3 and the GPL version 3 it
# builds on; the copyright files only point at them). Run it after the libraries' packages have
# changed (a new Debian release), then check the licence test of the application.
# Usage: bash pkg_widgets/tools/refresh-library-licenses.sh
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dest="$here/assets/licenses"

# The installed library each file stands for; its package is asked of dpkg, so that a renamed
# package (a new soname) is followed without an edit here.
libraries=(
  "Qt6-Base-copyright.txt libQt6Core.so.6"
  "Qt6-Svg-copyright.txt libQt6Svg.so.6"
  "curl-copyright.txt libcurl.so.4"
  "libzip-copyright.txt libzip.so.4"
  "pugixml-copyright.txt libpugixml.so.1"
  "zlib-copyright.txt libz.so.1"
  "yaml-cpp-copyright.txt libyaml-cpp.so.0.7"
)

mkdir -p "$dest"
for row in "${libraries[@]}"; do
  read -r file soname <<<"$row"
  path="$(/sbin/ldconfig -p | awk -v so="$soname" '$1 == so && /x86-64|AArch64/ { print $NF; exit }')"
  if [ -z "$path" ]; then
    echo "refresh-library-licenses: $soname is not installed" >&2
    exit 1
  fi
  # dpkg knows the library by the path it installed, which a merged /usr may alias.
  package="$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null ||
    dpkg -S "/usr${path}" 2>/dev/null)"
  package="${package%%:*}"
  cp "/usr/share/doc/$package/copyright" "$dest/$file"
  echo "$file: /usr/share/doc/$package/copyright"
done
cp /usr/share/common-licenses/LGPL-3 "$dest/LGPL-3.txt"
cp /usr/share/common-licenses/GPL-3 "$dest/GPL-3.txt"
echo "library licences refreshed in $dest"
