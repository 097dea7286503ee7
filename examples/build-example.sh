#!/bin/sh
# Makes the thumbnails of the example's photos (examples/images/) into examples/thumbs/ with
# orv-cli thumbs, then builds the example gallery into examples/gallery/ and prints the first
# page; its settings are saved as examples/example.orv, for `orv examples/example.orv` to open.
#   examples/build-example.sh [path/to/orv-cli]
# Without an argument orv-cli is looked for in the build directories of the source tree.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

cli=${1:-}
if [ -z "$cli" ]; then
  for candidate in "$here/../build/src/cli/orv-cli" "$here"/../build*/src/cli/orv-cli; do
    if [ -x "$candidate" ]; then
      cli=$candidate
      break
    fi
  done
fi
if [ -z "$cli" ] || [ ! -x "$cli" ]; then
  echo "build-example.sh: orv-cli not found; build the project or pass its path" >&2
  exit 1
fi

# Thumbnails already made and newer than their photos are kept.
"$cli" thumbs "$here/images" --out "$here/thumbs" --prefix tn_ >/dev/null
mkdir -p "$here/gallery"
set -- \
  --set "outputDir=$here/gallery" \
  --set "thumbDir=$here/thumbs" \
  --set thumbWebPath=../thumbs \
  --set fullSizeWebPath=../images \
  --set thumbPrefix=tn_ \
  --set typeJpg=1 --set typeGif=1 \
  --set startFileName=gallery \
  --set "pageTitle=ORV example gallery" \
  --set "headerText=Places and Flowers" \
  --set "extraText=An example gallery built by orv-cli" \
  --set headerFontBold=1 \
  --set imageRows=3 --set imageCols=4 \
  --set useFilenameAsDescription=1 \
  --set pageLinksBelow=1 --set hrAboveBottomLinks=1 \
  --set "linksFile=$here/links.txt" \
  --set "bodySectionFile=$here/body.htm"
"$cli" save "$here/example.orv" "$@" >/dev/null
"$cli" build "$@"
echo "$here/gallery/gallery1.htm"
