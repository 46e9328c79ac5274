#!/usr/bin/env bash
# Checks of the Debian package that cpack built: check_package.sh CHECK DEB
#   entry     the desktop entry and the AppStream metainfo pass their validators
#   lintian   lintian finds no error (warnings are printed, not failed on)
#   layout    what `cmake --install` laid out: the program folder, the link in
#             bin, no build-tree RUNPATH, stripped binaries, the icon sizes, and
#             Depends covering the libraries the program loads by itself
set -euo pipefail
check=$1
deb=$2
[[ -f "$deb" ]] || { echo "no package at $deb" >&2; exit 1; }

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
program=$tree/usr/lib/tavrel-screenshot
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

case "$check" in
entry)
  # Hints count too: one, for instance, is an entry with two main categories,
  # which menus such as Xfce's then list twice.
  validation=$(desktop-file-validate "$tree/usr/share/applications/tavrel-screenshot.desktop" 2>&1) ||
    fail "desktop-file-validate"
  [[ -z "$validation" ]] || { echo "$validation"; fail "desktop-file-validate has remarks"; }
  appstreamcli validate --no-net --explain "$tree"/usr/share/metainfo/*.metainfo.xml ||
    fail "appstreamcli validate"
  # The tree as a software centre reads it: the id, the entry and the icons together.
  appstreamcli validate-tree --no-net "$tree" || fail "appstreamcli validate-tree"
  ;;
lintian)
  # lintian prints its tags and exits non-zero only for errors.
  lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"
  ;;
layout)
  link=$tree/usr/bin/tavrel-screenshot
  [[ -L "$link" ]] || fail "usr/bin/tavrel-screenshot is no link"
  [[ $(readlink "$link") != /* ]] || fail "the link in bin is absolute: $(readlink "$link")"
  [[ $(realpath "$link") == "$program/tavrel-screenshot" ]] ||
    fail "the link in bin leads to $(realpath "$link")"
  for f in tavrel-screenshot tavrel-imaging.so installed-copy beep.wav leiame.html \
    language/Portugues.lng theme; do
    [[ -e "$program/$f" ]] || fail "missing in the program folder: $f"
  done
  for elf in "$program/tavrel-screenshot" "$program/tavrel-imaging.so"; do
    if readelf -d "$elf" | grep -E 'RUNPATH|RPATH'; then
      fail "$(basename "$elf") carries a RUNPATH"
    fi
    file -L "$elf" | grep -q ', stripped' || fail "$(basename "$elf") is not stripped"
  done
  for size in 16 22 24 32 48 64 128 256; do
    icon=$tree/usr/share/icons/hicolor/${size}x${size}/apps/tavrel-screenshot.png
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "icon ${size}x${size}: $(file "$icon")"
  done
  gzip -t "$tree/usr/share/man/man1/tavrel-screenshot.1.gz" || fail "manual page"
  man --warnings -l "$tree/usr/share/man/man1/tavrel-screenshot.1.gz" 2>&1 >/dev/null |
    grep . && fail "the manual page draws warnings"
  # Qt, xcb and the Wayland client library come from the program's links,
  # libvips from the image module's; the sound player and the toolkit's
  # Wayland plugin are loaded by name, so they must be named by hand. Debian 13
  # renamed some library packages for its 64-bit time_t (libvips42t64).
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  for lib in libqt6widgets6 libxcb1 libwayland-client0 libvips42 libcanberra0 \
    sound-theme-freedesktop fonts-crosextra-carlito qt6-wayland; do
    grep -Eq "(^|[ ,|])$lib(t64)?([ ,|]|$)" <<<"$depends" || fail "Depends does not name $lib"
  done
  ;;
*)
  echo "unknown check $check" >&2
  exit 2
  ;;
esac
exit $((failures > 0))
