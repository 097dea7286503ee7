#!/usr/bin/env bash
# Installs what is needed, checks the formatting of every source file, builds ORV, runs every
# test, then runs them again under AddressSanitizer and UndefinedBehaviorSanitizer, and last
# fuzzes every reader of outside input for 20 seconds each (clang's libFuzzer, with both
# sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --fuzz
jobs=$(nproc)
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Tests and benchmark named, since scripts/run.sh builds the same folder without them.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_WERROR=ON \
  -DBUILD_TESTING=ON -DORV_BUILD_BENCH=ON "${launcher[@]}"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_WERROR=ON \
  "${launcher[@]}"
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON \
  -DORV_BUILD_GUI=OFF -DORV_WERROR=ON "${launcher[@]}"
cmake --build build-fuzz -j "$jobs" --target fuzzers
scripts/fuzz.sh 20
