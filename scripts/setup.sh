#!/usr/bin/env bash
# Sets up a fresh Debian machine for building, running and testing: every package the project
# needs, installed with apt-get. Quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git mold
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6 libgl-dev qt6-translations-l10n
  libzip-dev zlib1g-dev libpugixml-dev libexpat1-dev libyaml-cpp-dev libcurl4-openssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  clang-16 libclang-rt-16-dev
  libreoffice-calc-nogui
  python3 python3-aiosmtpd python3-yaml openssl
  xvfb xauth x11-apps imagemagick
  dbus at-spi2-core python3-pyatspi
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The office suite is looked up in /usr/local/bin, where a user's package manager puts it.
if [ ! -e /usr/local/bin/soffice ] && [ -x /usr/bin/soffice ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo ln -s /usr/bin/soffice /usr/local/bin/soffice
fi
