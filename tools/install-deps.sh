#!/usr/bin/env bash
# Installs the Debian packages Vorlan builds, tests and plays with, when missing.
# With --play, not the ones only the tests use to run services of their own
# (the PostgreSQL server, which Debian would also start as a system service),
# unless --postgres asks for it too (tools/play.sh --postgres).
set -euo pipefail
play=false
postgres=false
for arg in "$@"; do
  case "$arg" in
    --play) play=true ;;
    --postgres) postgres=true ;;
    *) echo "install-deps: unknown option $arg" >&2; exit 2 ;;
  esac
done
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6svg6
  # The sound module plays through PulseAudio's client library.
  libpulse-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libasio-dev libsqlite3-dev libssl-dev
  libpq-dev
  clang libclang-rt-14-dev
  fonts-wqy-microhei xvfb xauth
  pulseaudio pulseaudio-utils
  sox espeak-ng
  dante-server
  valgrind
  # tools/long-functions.py, run as a test.
  python3
  # Addresses of its own for the per-address cap test.
  iproute2
  # The Debian packages: made with cpack, checked with lintian, and the
  # names they depend on that no library brings in, for dpkg -i in the test.
  dpkg-dev fakeroot lintian help2man adduser qt6-qpa-plugins
)
if ! $play || $postgres; then packages+=(postgresql); fi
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
