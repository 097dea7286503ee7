#!/bin/sh
# Installs the build, stripped as the README says, into a fresh prefix and checks what the
# desktop finds there: every file in its place, programs without symbols or the compilers'
# notes, the .orv type known to the MIME database, and programs that run from the prefix.
#   check-install.sh BUILD_DIR APP_ID MIME_TYPE VERSION [loaded-on-use|preloaded]
# A sanitizer build's programs load libvips at start (preloaded): only the module's use is
# checked there.
set -eu
build=$1 id=$2 mime=$3 version=$4 imaging=${5:-loaded-on-use}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix" "$prefix.moved"' EXIT
cmake --install "$build" --prefix "$prefix" --strip >/dev/null

status=0
module=lib/orv/modules/orv-imaging.so
for f in bin/orv bin/orv-cli "$module" \
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
  "share/mime/packages/$id.xml" "share/icons/hicolor/scalable/apps/$id.svg" \
  share/doc/orv/copyright share/doc/orv/changelog.gz \
  share/doc/orv/help/contents.htm share/man/man1/orv.1.gz share/man/man1/orv-cli.1.gz \
  share/bash-completion/completions/orv-cli; do
  [ -f "$prefix/$f" ] || { echo "missing: $f"; status=1; }
done
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  if ! file "$icon" | grep -q "PNG image data, $size x $size,"; then
    echo "not a ${size}x$size PNG: $icon"
    status=1
  fi
done

for program in orv orv-cli; do
  sections=$(readelf -S -W "$prefix/bin/$program")
  for section in .symtab .debug_info .comment; do
    if printf '%s\n' "$sections" | grep -q " $section "; then
      echo "bin/$program keeps its $section section"
      status=1
    fi
  done
done

# A file manager asks the MIME database what a file is.
if command -v update-mime-database >/dev/null 2>&1; then
  update-mime-database "$prefix/share/mime"
  grep -qx "50:$mime:\*\.orv" "$prefix/share/mime/globs2" || {
    echo "*.orv is not $mime in the MIME database:"
    cat "$prefix/share/mime/globs2"
    status=1
  }
fi

# Only the imaging module links an image library; the programs load it when a photo must be
# read, and find it also when the install is moved.
for program in bin/orv bin/orv-cli; do
  [ "$imaging" = loaded-on-use ] || break
  if readelf -d "$prefix/$program" | grep NEEDED | grep -E -q 'vips|jpeg|glib|gobject'; then
    echo "$program links an image library:"
    readelf -d "$prefix/$program" | grep NEEDED
    status=1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$prefix.moved" "$work"' EXIT
mkdir "$work/photos" "$work/gallery" "$work/rename"
# A 64 x 48 photo, grey.
{ printf 'P5\n64 48\n255\n'; head -c 3072 /dev/zero | tr '\0' '\200'; } >"$work/photo.pgm"
cjpeg -quality 90 "$work/photo.pgm" >"$work/photos/photo.jpg"
touch "$work/rename/a.jpg" "$work/rename/b.jpg"
# The libraries a command loaded, as the dynamic loader reports them.
loaded() {
  LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -E 'file=.*(vips|jpeg|orv-imaging)' || true
}
cli="$prefix/bin/orv-cli"
for command in "settings" "save $work/a.orv" "rename $work/rename --dry-run" \
  "build --set outputDir=$work/gallery --set thumbDir=$work/photos --set thumbPrefix= --set startFileName=gallery"; do
  # shellcheck disable=SC2086
  if [ "$imaging" = loaded-on-use ] && [ -n "$(loaded "$cli" $command)" ]; then
    echo "orv-cli $command loads an image library"
    status=1
  fi
done
loaded "$cli" thumbs "$work/photos" --out "$work/thumbs" --prefix tn_ | grep -q orv-imaging || {
  echo "orv-cli thumbs did not load the imaging module"
  status=1
}
file "$work/thumbs/tn_photo.jpg" | grep -q 'JPEG image data' || {
  echo "orv-cli thumbs made no thumbnail"
  status=1
}
mv "$prefix" "$prefix.moved"
"$prefix.moved/bin/orv-cli" thumbs "$work/photos" --out "$work/moved" --prefix tn_ >/dev/null || {
  echo "a moved install does not find its imaging module"
  status=1
}
# A missing or broken module stops the commands that need it with the reason, and no other.
for broken in missing damaged; do
  if [ $broken = missing ]; then
    rm "$prefix.moved/$module"
  else
    echo "not a module" >"$prefix.moved/$module"
  fi
  if "$prefix.moved/bin/orv-cli" thumbs "$work/photos" --out "$work/$broken" --force \
    >/dev/null 2>"$work/err"; then
    echo "orv-cli thumbs ran without its imaging module ($broken)"
    status=1
  fi
  grep -q "^orv-cli: thumbs: Cannot load the imaging module: .*orv-imaging.so" "$work/err" || {
    echo "orv-cli thumbs with a $broken module said:"
    cat "$work/err"
    status=1
  }
  [ ! -e "$work/$broken" ] || { echo "orv-cli thumbs made $work/$broken ($broken module)"; status=1; }
  "$prefix.moved/bin/orv-cli" build --set "outputDir=$work/gallery" --set "thumbDir=$work/photos" \
    --set thumbPrefix= --set startFileName=gallery >/dev/null ||
    { echo "orv-cli build failed ($broken module)"; status=1; }
done
mv "$prefix.moved" "$prefix"

# The version is the project's, and --version needs no display.
got=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/orv" --version)
[ "$got" = "orv $version" ] || { echo "orv --version printed '$got'"; status=1; }
exit $status
