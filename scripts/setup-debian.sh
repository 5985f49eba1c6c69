#!/usr/bin/env bash
# Installs every Debian 12 package Mosaro needs to build, run and test, skipping what is there.
# Packages named on the command line are installed as well (the developers' checks need a few).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev qt6-image-formats-plugins
  libqt6svg6 libgl-dev
  libgif-dev libjpeg-dev libpng-dev zlib1g-dev libwebp-dev libtiff-dev libheif-dev libsimdjson-dev libx11-dev libxext-dev
  fonts-open-sans fonts-dejavu-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth xdotool x11-apps imagemagick
  # The scripted X sessions: a window manager, xprop and xwininfo, and the fixture writer.
  openbox x11-utils python3
)

packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
