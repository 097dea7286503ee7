#!/bin/sh
# Renders the fixed-size icons from the scalable one (needs libvips-tools).
set -eu
cd "$(dirname "$0")/hicolor"
for size in 16 32 48 64 128 256; do
  vips svgload scalable/apps/orv.svg "${size}x${size}/apps/orv.png" \
    --scale="$(awk "BEGIN { print $size / 128 }")"
done
