#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing ORV need.
#   scripts/install-deps.sh [--fuzz]
# --fuzz adds the clang toolchain for the libFuzzer targets.
set -euo pipefail
# Building and running: compiler, CMake, the libraries ORV links, the man-page and
# completion tooling the build uses.
packages=(build-essential cmake ninja-build pkg-config libcli11-dev libfmt-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libvips-dev libjpeg-dev zlib1g-dev help2man
  bash-completion)
# Testing: test frameworks, formatter, offscreen X, the browser suite, the desktop
# metadata validators and packaging tools, the thumbnail tools the benchmark compares (the
# browser suite makes its images with libjpeg-turbo's cjpeg and djpeg), the URW fonts (families
# the toolkit lists with their foundry, for the font chooser's tests), and ccache for
# developers who build several trees.
packages+=(clang-format libgtest-dev libgmock-dev googletest xvfb xauth
  chromium python3 python3-websocket desktop-file-utils appstream lintian mandoc
  shared-mime-info dpkg-dev file fakeroot libvips-tools graphicsmagick libjpeg-turbo-progs
  fonts-urw-base35 ccache)
for arg in "$@"; do
  case "$arg" in
  --fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
  *)
    echo "install-deps.sh: unknown option '$arg' (known: --fuzz)" >&2
    exit 2
    ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "install-deps.sh: these packages are missing: ${missing[*]}" >&2
      echo "install-deps.sh: run it as root, or install sudo and allow your user to use it" >&2
      exit 1
    fi
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
