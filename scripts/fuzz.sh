#!/usr/bin/env bash
# Runs each libFuzzer target of build-fuzz/ in turn for SECONDS (default 20), starting from its
# seed corpus fuzz/corpus/<name>/ (the target fuzz_<name>) and its dictionary fuzz/<name>.dict
# if there is one. Fails on the first crash, sanitizer report, leak or hung input; the input
# that did it is kept as build-fuzz/<name>-crash-* (or -leak-, -timeout-).
#   scripts/fuzz.sh [SECONDS [NAME...]]
# The corpus is copied to a temporary directory, so a run leaves the tree as it was. Build the
# targets first:
#   CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DORV_FUZZ=ON -DORV_BUILD_GUI=OFF
#   cmake --build build-fuzz --target fuzzers
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  # Every target, so that one without a corpus is an error rather than left out.
  for src in fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    names+=("${name#fuzz_}")
  done
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/orv-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
for name in "${names[@]}"; do
  target=build-fuzz/fuzz/fuzz_$name
  if [ ! -x "$target" ] || [ ! -d "fuzz/corpus/$name" ]; then
    echo "fuzz.sh: fuzz_$name needs both $target and fuzz/corpus/$name/" >&2
    exit 1
  fi
  mkdir "$work/$name"
  cp fuzz/corpus/"$name"/* "$work/$name"/
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
    -artifact_prefix="build-fuzz/$name-")
  [ ! -f "fuzz/$name.dict" ] || options+=(-dict="fuzz/$name.dict")
  echo "== fuzz_$name for ${seconds} s"
  if ! "$target" "${options[@]}" "$work/$name" >"$work/$name.log" 2>&1; then
    tail -n 80 "$work/$name.log" >&2
    echo "fuzz.sh: fuzz_$name failed; the input is in build-fuzz/" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec)' "$work/$name.log"
done
