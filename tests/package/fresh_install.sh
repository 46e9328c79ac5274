#!/usr/bin/env bash
# Installs the Debian package with apt in the system this runs in, as root: a
# fresh minimal root of the release the package was built on, so that only the
# package's Depends bring what the program needs. Then an ordinary user starts
# it on a private X display, and a click on the standard capture button must
# leave a picture in that user's pictures folder.
#   scripts/debian-root.sh --with build/package/tavrel-screenshot_*.deb 13 \
#     tests/package/fresh_install.sh /root/tavrel-screenshot_*.deb
set -euo pipefail
deb=$(realpath "$1")
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

apt-get update -qq >"$log" 2>&1 || { cat "$log" >&2; fail "apt-get update"; }
before=$(dpkg-query -W -f='${Package}\n' | wc -l)
apt-get install -y -qq --no-install-recommends "$deb" >"$log" 2>&1 ||
  { tail -n 20 "$log" >&2; fail "apt-get install $deb"; }
echo "installed $(basename "$deb") with $(($(dpkg-query -W -f='${Package}\n' | wc -l) - before - 1)) packages it depends on"
# What drives and watches it, none of which the program needs.
apt-get install -y -qq --no-install-recommends xvfb xauth xdotool x11-utils >"$log" 2>&1 ||
  { tail -n 20 "$log" >&2; fail "the display's packages"; }

useradd --create-home tavrel-user 2>/dev/null || true
home=/home/tavrel-user
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 -u "$fd" number || fail "Xvfb did not start"
exec {fd}>&-
export DISPLAY=":$number"
runtime=$(mktemp -d)
chown tavrel-user: "$runtime"
setpriv --reuid=tavrel-user --regid=tavrel-user --init-groups \
  env HOME="$home" XDG_RUNTIME_DIR="$runtime" DBUS_SESSION_BUS_ADDRESS=disabled: \
  tavrel-screenshot >"$log" 2>&1 &
program=$!
trap 'kill $program $xvfb 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$log" "$runtime"' EXIT

window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Tavrel Screenshot' 2>/dev/null | head -n 1) && [[ -n "$window" ]] && break
  kill -0 "$program" 2>/dev/null || { cat "$log" >&2; fail "the program ended"; }
  sleep 0.2
done
[[ -n "$window" ]] || { cat "$log" >&2; fail "no window"; }
xwininfo -id "$window" | grep -q "Map State: IsViewable" || fail "the window is not shown"
echo "the window shows: $(xwininfo -id "$window" | grep -E 'Width|Height' | tr -s ' \n' ' ')"

# The standard capture button, as a user clicks it.
xdotool mousemove --window "$window" 505 371 click 1
for _ in $(seq 100); do
  picture=$(find "$home/Pictures" -type f -size +1k 2>/dev/null | head -n 1)
  [[ -n "$picture" ]] && break
  sleep 0.2
done
[[ -n "$picture" ]] || { cat "$log" >&2; fail "no capture in $home/Pictures"; }
[[ $(stat -c %U "$picture") == tavrel-user ]] || fail "$picture belongs to $(stat -c %U "$picture")"
echo "the capture landed in $picture ($(stat -c %s "$picture") bytes)"
