#!/usr/bin/env bash
# Installs what is needed, builds ORV, builds the example gallery, then starts the desktop
# application from the repository root, where help/ and orv.ini live.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

if [ -x examples/build-example.sh ] || [ -f examples/build-example.sh ]; then
  marker=$(mktemp)
  bash examples/build-example.sh build/src/cli/orv-cli
  # Whatever pages that run wrote are the example gallery.
  first=$(find examples build -name '*.htm' -newer "$marker" 2>/dev/null | sort | head -n 1)
  rm -f "$marker"
  if [ -n "$first" ]; then
    echo "Example gallery: $(cd "$(dirname "$first")" && pwd)"
  fi
fi

exec build/src/app/orv
