#!/bin/sh
# Makes the example gallery's full-size images in images/. Needs ImageMagick's convert,
# installed here with apt-get when it is missing. The images are committed; run this only to
# remake them. Their thumbnails are not: build-example.sh makes them with orv-cli thumbs.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v convert >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update && apt-get install -y imagemagick
  else
    sudo apt-get update && sudo apt-get install -y imagemagick
  fi
fi

mkdir -p "$here/images"
rm -f "$here"/images/*

# name, two gradient colours, shape colour
i=0
while read -r name from to shape; do
  i=$((i + 1))
  case $name in
    *.gif) ext=gif ;;
    *) ext=jpg ;;
  esac
  base=${name%.*}
  base=$(printf '%s' "$base" | tr '_' ' ')
  x=$((40 + (i * 37) % 240))
  y=$((40 + (i * 53) % 160))
  r=$((20 + (i * 7) % 40))
  full="$here/images/$base.$ext"
  convert -size 320x240 "gradient:$from-$to" -fill "$shape" -stroke white -strokewidth 3 \
    -draw "circle $x,$y $((x + r)),$y" -draw "rectangle 10,200 $((10 + i * 9)),225" \
    -quality 70 -strip "$full"
done <<'LIST'
sunrise.jpg orange yellow red
harbour_view.jpg navy skyblue white
pier_#2.jpg gray lightblue brown
forest.jpg darkgreen palegreen yellow
meadow.jpg green khaki purple
lake.jpg blue cyan white
mountain.jpg slategray white black
desert.jpg goldenrod wheat brown
canyon.jpg sienna orange maroon
beach.jpg tan skyblue orange
island.jpg teal aquamarine green
glacier.jpg lightcyan white blue
volcano.jpg black red orange
river.jpg darkblue lightblue silver
waterfall.jpg darkslategray lightcyan white
cliffs.jpg dimgray beige navy
village.jpg peru lightyellow red
bridge.jpg midnightblue orchid gold
lighthouse.jpg steelblue white red
market.jpg crimson gold green
garden.gif forestgreen lime magenta
tulips.gif pink red yellow
sunflowers.gif gold yellow brown
poppies.gif red orange black
lavender.gif purple plum white
rose.gif maroon pink green
daisy.gif lightgreen white yellow
orchid.gif orchid white purple
cactus.gif olive yellowgreen pink
fern.gif darkgreen limegreen white
LIST
echo "Made $(ls "$here/images" | wc -l) full-size images."
