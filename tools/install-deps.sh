#!/usr/bin/env bash
# Installs the Debian packages Vorlan builds, tests and plays with, when missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev libqt6svg6
  libgtest-dev libgmock-dev libbenchmark-dev
  libasio-dev libsqlite3-dev libssl-dev
  libpq-dev postgresql
  clang libclang-rt-14-dev
  fonts-wqy-microhei xvfb xauth
  gstreamer1.0-plugins-base pulseaudio pulseaudio-utils
  sox espeak-ng
  dante-server
  valgrind
)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
