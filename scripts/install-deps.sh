#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing ORV need, without the
# packages they only recommend.
#   scripts/install-deps.sh [--run] [--fuzz] [--peers]
# --run installs only what building and running ORV need (scripts/run.sh); --fuzz adds the
# clang toolchain for the libFuzzer targets; --peers adds the gallery generators that
# `orv_bench --album --peers` times the album against (no test needs them): lazygal, fgallery
# and jigl from Debian, and thumbsup from npm (bench/peers/package-lock.json, into
# bench/peers/node_modules), its native module built here from source against the installed
# Node.js headers, nothing downloaded but the locked packages.
set -euo pipefail
# Building and running: compiler, CMake, the libraries ORV links, the man-page and
# completion tooling the build uses, xdg-open, through which ORV opens pages and help, and
# Qt's image plugins, with which Make Thumbnails shows WebP thumbnails.
packages=(build-essential cmake ninja-build pkg-config libcli11-dev libfmt-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libvips-dev libjpeg-dev zlib1g-dev libdeflate-dev
  libxcb1-dev help2man bash-completion xdg-utils qt6-image-formats-plugins)
# Testing: test frameworks, formatter, offscreen X, the browser suite, the desktop
# metadata validators and packaging tools, the thumbnail tools the benchmark compares (the
# browser suite makes its images with libjpeg-turbo's cjpeg and djpeg), the URW fonts (families
# the toolkit lists with their foundry, for the font chooser's tests), and ccache for
# developers who build several trees. The browser suite also installs axe-core and
# html-validate from npm (tests/browser/npm), which needs Node.js and npm.
tests=(clang-format libgtest-dev libgmock-dev googletest xvfb xauth
  chromium python3 python3-websocket desktop-file-utils appstream lintian mandoc
  shared-mime-info dpkg-dev file fakeroot libvips-tools graphicsmagick libjpeg-turbo-progs
  fonts-urw-base35 ccache nodejs)
# A Node.js from another source may bring its own npm; Debian's comes as a package of its own.
command -v npm >/dev/null 2>&1 || tests+=(npm)
# The peers: thumbsup runs on Node.js with exiftool and GraphicsMagick (it takes no videos
# without ffmpeg, and the benchmark gives it none); its better-sqlite3 is compiled by node-gyp
# (python3, make and g++ of build-essential).
# Debian's Node.js keeps its headers in libnode-dev; a Node.js from another source brings them.
peers=(lazygal fgallery jigl libimage-exiftool-perl graphicsmagick nodejs python3 util-linux)
[ -e /usr/include/node/node_version.h ] || peers+=(libnode-dev)
with_tests=1
with_peers=0
for arg in "$@"; do
  case "$arg" in
  --run) with_tests=0 ;;
  --fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
  --peers) with_peers=1 ;;
  *)
    echo "install-deps.sh: unknown option '$arg' (known: --run, --fuzz, --peers)" >&2
    exit 2
    ;;
  esac
done
[ "$with_tests" -eq 0 ] || packages+=("${tests[@]}")
if [ "$with_peers" -eq 1 ]; then
  packages+=("${peers[@]}")
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi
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
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "$with_peers" -eq 1 ]; then
  peers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/bench/peers"
  # The locked packages without their install scripts, then the one native module built from
  # source (never a prebuilt binary fetched) against the headers of the Node.js installed.
  npm ci --prefix "$peers_dir" --no-audit --no-fund --ignore-scripts
  npm_config_build_from_source=true npm rebuild --prefix "$peers_dir" better-sqlite3 --nodedir=/usr
  "$peers_dir/node_modules/.bin/thumbsup" --version >/dev/null
fi
