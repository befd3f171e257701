#!/usr/bin/env bash
# `cpack -G DEB` builds a package whose file list has the game, its data, the
# desktop entry, the icons, the metainfo, the manual page and the changelog,
# whose dependencies dpkg-shlibdeps computed, and which recommends what the
# game loads at run time. Where lintian is installed, it finds no error and
# no warning in the package.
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
  /usr/share/man/man6/quiltra.6.gz /usr/share/doc/quiltra/copyright \
  /usr/share/doc/quiltra/changelog.gz; do
  grep -qx "$f" "$work/files" || fail "$f is not in the package"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/$id.desktop | grep -qx 'Exec=/usr/games/quiltra' ||
  fail "the menu entry does not start /usr/games/quiltra"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libsdl2-mixer-2.0-0 libc6 qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for pkg in fonts-arphic-uming fonts-liberation2 timgm6mb-soundfont qt6-wayland qt6-translations-l10n \
  qt6-image-formats-plugins; do
  grep -qw -- "$pkg" <<<"$recommends" || fail "Recommends lacks $pkg: $recommends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "not in the games section"
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/quiltra/changelog.gz | gzip -dc | sed -n 1p |
  grep -q "^quiltra ($version) " || fail "the changelog's newest entry is not version $version"

# The game is built hardened, as Debian builds its packages: bound at start
# (full RELRO), position independent, with the stack protector. Whether the
# checked functions are used where they can be, lintian tells below.
if command -v readelf >/dev/null; then
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/games/quiltra >"$work/quiltra"
  readelf -d "$work/quiltra" | grep -q 'FLAGS_1.*NOW.*PIE' || fail "the game is not bound at start as a PIE"
  readelf -lW "$work/quiltra" | grep -q GNU_RELRO || fail "the game has no read-only relocations"
  symbols=$(readelf --dyn-syms -W "$work/quiltra")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "the game has no stack protector"
fi

if command -v lintian >/dev/null; then
  # Informational tags may stay, and are shown; errors and warnings may not.
  status=0
  lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
    status=$?
  cat "$work/lintian.log"
  case $status in
    0) ;;
    2) fail "lintian reports errors or warnings" ;;
    *) fail "lintian could not check the package (status $status)" ;;
  esac
else
  echo "lintian is missing: the package was not linted"
fi
echo "1 passed, 0 failed"
