#!/bin/sh
# Builds the Debian package with CPack, twice, and checks that both runs give the same bytes;
# checks its control fields and file list, and runs lintian on it with every tag shown, the
# informational and pedantic ones too.
#   check-package.sh BUILD_DIR APP_ID VERSION
set -eu
build=$1 id=$2 version=$3
for tool in cpack dpkg-deb dpkg-shlibdeps lintian fakeroot; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The packager's own time stamp would hide whether the package sets one.
unset SOURCE_DATE_EPOCH
for run in first second; do
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/$run" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log"
    exit 1
  }
done
deb="$out/first/orv_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no $deb:"; ls "$out/first"; exit 1; }

status=0
cmp "$deb" "$out/second/orv_${version}_amd64.deb" || {
  echo "two runs of cpack gave different packages"
  status=1
}
info=$(dpkg-deb -I "$deb")
printf '%s\n' "$info"
for field in "Package: orv" "Version: $version" "Architecture: amd64" "Section: graphics"; do
  printf '%s\n' "$info" | grep -qx " $field" || { echo "control lacks '$field'"; status=1; }
done
printf '%s\n' "$info" | grep -q "^ Recommends:.*\bbash-completion\b" || {
  echo "Recommends lacks bash-completion"
  status=1
}
# dpkg-shlibdeps found the libraries the programs link.
for library in libc6 libstdc++6 libqt6widgets6 libvips42; do
  printf '%s\n' "$info" | grep -q "^ Depends:.*\b$library\b" || {
    echo "Depends lacks $library"
    status=1
  }
done

list=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
printf '%s\n' "$list"
for f in usr/bin/orv usr/bin/orv-cli "usr/share/applications/$id.desktop" \
  "usr/share/metainfo/$id.metainfo.xml" "usr/share/mime/packages/$id.xml" \
  "usr/share/icons/hicolor/16x16/apps/$id.png" "usr/share/icons/hicolor/256x256/apps/$id.png" \
  "usr/share/icons/hicolor/scalable/apps/$id.svg" usr/share/doc/orv/copyright \
  usr/share/doc/orv/changelog.gz usr/share/doc/orv/help/contents.htm \
  usr/share/man/man1/orv.1.gz usr/share/man/man1/orv-cli.1.gz usr/lib/orv/modules/orv-imaging.so \
  usr/share/bash-completion/completions/orv-cli usr/share/lintian/overrides/orv; do
  printf '%s\n' "$list" | grep -qx "\./$f" || { echo "package lacks /$f"; status=1; }
done
if printf '%s\n' "$list" | grep -v '^\./usr/' | grep -qv '^\./$'; then
  echo "files outside /usr:"
  printf '%s\n' "$list" | grep -v '^\./usr/'
  status=1
fi

# Every tag fails, down to the informational and pedantic ones. lintian also remarks that it
# runs as root, which says nothing about the package and is no tag.
lintian --info --pedantic --fail-on error,warning,info,pedantic --tag-display-limit 0 \
  "$deb" || status=1
exit $status
