#!/usr/bin/env bash
# Installs what is needed, builds ORV, builds the example gallery, then starts the desktop
# application from the repository root (where help/ is found) on the example's settings.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_WERROR=ON
cmake --build build -j "$(nproc)"

if [ -f examples/build-example.sh ]; then
  # The script makes the thumbnails of the example's photos with orv-cli thumbs, builds the
  # gallery and prints its first page last.
  if output=$(sh examples/build-example.sh build/src/cli/orv-cli); then
    printf '%s\n' "$output" | sed '$d'
    echo "Example gallery: $(printf '%s\n' "$output" | tail -n 1)"
  else
    echo "The example gallery could not be built; starting ORV all the same." >&2
  fi
fi

# The example's build script saves its settings as examples/example.orv.
if [ -f examples/example.orv ]; then
  exec build/src/app/orv examples/example.orv
fi
exec build/src/app/orv
