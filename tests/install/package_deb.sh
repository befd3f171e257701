#!/usr/bin/env bash
# `cpack -G DEB` builds a package whose file list has the game, its data, the
# desktop entry, the icons, the metainfo and the manual page, and whose
# dependencies dpkg-shlibdeps computed.
# Usage: package_deb.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps fakeroot; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/quiltra_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "no package"; }
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' > "$work/files"
id=org.tolvenar.Quiltra
for f in /usr/games/quiltra \
  /usr/share/quiltra/Sample.bmp /usr/share/quiltra/music.mid /usr/share/quiltra/press.wav \
  /usr/share/quiltra/release.wav /usr/share/quiltra/fixed.wav /usr/share/quiltra/error.wav \
  /usr/share/quiltra/rotate.wav /usr/share/quiltra/win.wav \
  /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml \
  /usr/share/icons/hicolor/48x48/apps/$id.png /usr/share/icons/hicolor/64x64/apps/$id.png \
  /usr/share/icons/hicolor/128x128/apps/$id.png /usr/share/icons/hicolor/256x256/apps/$id.png \
  /usr/share/icons/hicolor/scalable/apps/$id.svg \
  /usr/share/man/man6/quiltra.6.gz /usr/share/doc/quiltra/copyright; do
  grep -qx "$f" "$work/files" || fail "$f is not in the package"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/$id.desktop | grep -qx 'Exec=/usr/games/quiltra' ||
  fail "the menu entry does not start /usr/games/quiltra"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libsdl2-mixer-2.0-0 libc6 qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "not in the games section"
echo "1 passed, 0 failed"
