#!/bin/sh
# Installs the build, stripped as the README says, into a fresh prefix and checks what the
# desktop finds there: every file in its place, programs without symbols or the compilers'
# notes, the .orv type known to the MIME database, and programs that run from the prefix.
#   check-install.sh BUILD_DIR APP_ID MIME_TYPE VERSION
set -eu
build=$1 id=$2 mime=$3 version=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --strip >/dev/null

status=0
for f in bin/orv bin/orv-cli \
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

# The version is the project's, and --version needs no display.
got=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/orv" --version)
[ "$got" = "orv $version" ] || { echo "orv --version printed '$got'"; status=1; }
exit $status
