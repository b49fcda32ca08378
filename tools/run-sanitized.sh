#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan into build-asan/ (its own
# folder: sanitized objects never mix with the plain build) and runs the
# tests there. Arguments go to ctest, e.g. `-LE long` for all but the
# whole-game runs. Any sanitizer report fails the test it happens in.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=${VORLAN_JOBS:-$(nproc)}
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAN_SANITIZE=ON \
  -DVORLAN_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
export QT_QPA_PLATFORM=offscreen
# UBSan only prints by default; halting turns a report into a failed test.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# Out of descriptors on purpose, the server leaves UBSan no pipe to check a
# pointer's memory with, and it reports a sound shared_ptr as a bad vptr
# (ASan, with UBSan told not to halt, finds nothing there): that test runs
# in the plain suite only.
ctest --test-dir build-asan --output-on-failure -j"$jobs" -E 'OutOfDescriptors' "$@"
