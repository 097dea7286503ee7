#!/usr/bin/env bash
# Runs `orv-cli thumbs` again and again with several photos in work at once, and fails on the
# first run that ends by a signal or with a sanitizer's report: the proof that making
# thumbnails side by side cannot corrupt the heap.
#   scripts/thumbs-stress.sh [RUNS [ORV-CLI]]      (defaults: 1000, build/src/cli/orv-cli)
# Two sets of photos, made here with GraphicsMagick and libvips' tools:
#   small  180 copies of one 200 x 150 progressive JPEG, --jobs 2, every run;
#   mixed  progressive, baseline, grey, CMYK, large and small JPEGs, GIFs, a PNG named .jpg,
#          photos cut short and damaged, a pixel bomb; --jobs 2, 4 and every core in turn,
#          into a small box and a large one in turn.
# RUNS runs of each set. Give the sanitizer build's orv-cli to run it under AddressSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000}
cli=$(realpath "${2:-build/src/cli/orv-cli}")
work=$(mktemp -d "${TMPDIR:-/tmp}/orv-stress.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir "$work/small" "$work/mixed"
gm convert -size 200x150 plasma:fractal -interlace Line "$work/one.jpg"
for i in $(seq -w 1 180); do cp "$work/one.jpg" "$work/small/p$i.jpg"; done

m=$work/mixed
for i in $(seq -w 1 20); do cp "$work/one.jpg" "$m/small$i.jpg"; done
gm convert -size 1600x1200 plasma:fractal "$m/base.jpg"
for i in $(seq -w 1 8); do cp "$m/base.jpg" "$m/base$i.jpg"; done
gm convert -size 3000x2000 plasma:fractal -interlace Line "$m/large.jpg"
for i in 1 2 3; do cp "$m/large.jpg" "$m/large$i.jpg"; done
gm convert -size 800x600 plasma:fractal -colorspace Gray "$m/grey.jpg"
gm convert -size 800x600 plasma:fractal -colorspace CMYK "$m/cmyk.jpg"
gm convert -size 700x500 plasma:fractal "$m/anim.gif"
for i in 1 2 3 4; do cp "$m/anim.gif" "$m/gif$i.gif"; done
vips copy "$m/base.jpg" "$m/png.png" && mv "$m/png.png" "$m/png-named.jpg"
head -c 20000 "$m/large.jpg" >"$m/cut.jpg"
{ head -c 20000 "$m/large.jpg"; printf '\377\331'; } >"$m/cut-with-end.jpg"
head -c 3000 "$m/anim.gif" >"$m/cut.gif"
cp "$m/base.jpg" "$m/damaged.jpg"
printf '\377\304\000\003' | dd of="$m/damaged.jpg" bs=1 seek=300 conv=notrunc status=none
# A baseline JPEG header claiming 60000 x 60000 pixels, with a few bytes of data.
printf '\377\330\377\300\000\021\010\352\140\352\140\003\001\021\000\002\021\000\003\021\000\377\332\000\014\003\001\000\002\000\003\000\000\077\000\000\000\000\377\331' \
  >"$m/bomb.jpg"

crashed() {
  local status=$1 log=$2
  [ "$status" -ge 128 ] || grep -q -E 'Sanitizer|runtime error|malloc|double free|corrupted' "$log"
}

all_jobs=(2 4 0)
sizes=(120x120 600x450)
for ((r = 1; r <= runs; r++)); do
  for set in small mixed; do
    jobs=2 size=120x120
    if [ $set = mixed ]; then
      jobs=${all_jobs[$((r % 3))]}
      size=${sizes[$((r % 2))]}
    fi
    rm -rf "$work/out"
    status=0
    "$cli" thumbs "$work/$set" --out "$work/out" --prefix tn_ --size "$size" --jobs "$jobs" \
      >"$work/log" 2>&1 || status=$?
    if crashed "$status" "$work/log"; then
      echo "thumbs-stress.sh: run $r of the $set set (--jobs $jobs) crashed, status $status:" >&2
      tail -n 40 "$work/log" >&2
      exit 1
    fi
  done
  [ $((r % 100)) -ne 0 ] || echo "$r runs of each set, none crashed"
done
echo "thumbs-stress.sh: $runs runs of each set with $cli, none crashed"
