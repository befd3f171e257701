#!/usr/bin/env bash
# Installs from Debian's archive what Quiltra needs. Does nothing when
# everything is already there.
#   scripts/setup.sh          building and playing
#   scripts/setup.sh --test   that, and what the tests, the benchmarks and
#                             the Debian package add
set -euo pipefail

# Building the game and playing it: compiler and build tools, Qt with its
# X11 platform plugin, its image plugins (WebP, TIFF and more) and its own
# translations (its dialogs in Chinese), SDL2_mixer with a soundfont for the
# music, zlib (the saved game's picture is looked into before it is decoded),
# the fonts.
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-image-formats-plugins qt6-translations-l10n
  libsdl2-mixer-dev libfluidsynth-dev timgm6mb-soundfont zlib1g-dev
  fonts-arphic-uming fonts-liberation2
)

# Testing and packaging: Google Benchmark, a private X server with the tools
# that drive and watch it and a window manager to run on it, sound tools for the audio tests, the checkers of
# the desktop entry, metainfo and manual page, what cpack needs to build
# and compute the dependencies of the Debian package, and lintian to check it;
# a headless Wayland compositor and Qt's Wayland plugin, for the tests on
# Wayland; the accessibility bus with what walks it as a screen reader would
# (tests/a11y); clang with its sanitizer and libFuzzer runtimes for the fuzz
# targets (tests/fuzz).
test_packages=(
  libbenchmark-dev clang-14 libclang-rt-14-dev
  xvfb xdotool x11-utils openbox imagemagick sox fluidsynth python3
  weston qt6-wayland
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
  desktop-file-utils appstream groff-base
  dpkg-dev fakeroot file gzip lintian
)

case "${1:-}" in
  "") ;;
  --test) packages+=("${test_packages[@]}") ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
