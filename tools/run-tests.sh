#!/usr/bin/env bash
# Builds everything and runs every test: unit and end-to-end tests through
# CTest, then short libFuzzer runs of the frame parser and the proxy
# handshake when clang is there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$jobs"

if command -v clang++ >/dev/null; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVORLAN_FUZZ=ON -DVORLAN_TESTS=OFF \
    -DVORLAN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j"$jobs" --target fuzz_frames fuzz_proxy
  mkdir -p build-fuzz/corpus build-fuzz/proxy_corpus
  cp -n fuzz/corpus/* build-fuzz/corpus/ 2>/dev/null || true
  cp -n fuzz/proxy_corpus/* build-fuzz/proxy_corpus/ 2>/dev/null || true
  ./build-fuzz/bin/fuzz_frames -max_total_time="${VORLAN_FUZZ_SECONDS:-20}" -rss_limit_mb=2048 \
    build-fuzz/corpus 2>&1 | tail -n 3
  ./build-fuzz/bin/fuzz_proxy -max_total_time="${VORLAN_PROXY_FUZZ_SECONDS:-5}" \
    build-fuzz/proxy_corpus 2>&1 | tail -n 3
fi
