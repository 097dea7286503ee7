#!/usr/bin/env bash
# Installs what building and running need, builds the two programs (no tests, no benchmark),
# builds the example gallery, then starts the desktop application from the repository root
# (where help/ is found) on the example's settings.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --run
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_WERROR=ON \
  -DBUILD_TESTING=OFF -DORV_BUILD_BENCH=OFF "${launcher[@]}"
# The window needs only the two programs; the man pages and the rest come with a full build.
cmake --build build -j "$(nproc)" --target orv orv-cli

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
