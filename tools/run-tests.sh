#!/usr/bin/env bash
# Builds everything and runs every test: unit and end-to-end tests through
# CTest, then a short libFuzzer run of each fuzz target when clang is there.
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
  # Each target runs on a working copy of its committed seeds.
  declare -A seeds=([frames]=corpus [ini]=corpus_ini [gbk]=corpus_gbk [proxy]=proxy_corpus
                    [server_intake]=corpus_intake [wav]=corpus_wav)
  cmake --build build-fuzz -j"$jobs" --target fuzz_frames fuzz_ini fuzz_gbk fuzz_proxy fuzz_server_intake fuzz_wav
  for target in frames ini gbk proxy server_intake wav; do
    corpus=build-fuzz/corpus_$target
    mkdir -p "$corpus"
    cp -n "fuzz/${seeds[$target]}"/* "$corpus"/ 2>/dev/null || true
    log=build-fuzz/fuzz_$target.log
    echo "fuzz_$target:"
    if ! ./build-fuzz/bin/fuzz_$target -max_total_time="${VORLAN_FUZZ_SECONDS:-10}" -rss_limit_mb=2048 \
      "$corpus" >"$log" 2>&1; then
      tail -n 40 "$log"
      exit 1
    fi
    tail -n 2 "$log"
  done
fi

# The sanitized build of the fast tests doubles the build time; on request only
# (see README, "Run all tests").
if [ "${VORLAN_SANITIZED_TESTS:-0}" = 1 ]; then
  bash tools/run-sanitized.sh -LE long
fi
