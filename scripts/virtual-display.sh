#!/usr/bin/env bash
# Runs a program on a private virtual display: Xvfb (1280x800, 24 bits) with
# openbox and a tray host. Saves a picture of the display a few seconds after
# the start and whenever the user sends SIGUSR1, and stops everything it started
# when the program ends or on Ctrl+C.
#   scripts/virtual-display.sh PROGRAM [ARGS...]
set -euo pipefail

snapshot=${TAVREL_SNAPSHOT:-$PWD/build/virtual-display.png}
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 -u "$fd" number
exec {fd}>&-
display=":$number"
export DISPLAY=$display DBUS_SESSION_BUS_ADDRESS=disabled:

pids=()
cleanup() {
  for p in "${pids[@]}" "$xvfb"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

openbox --sm-disable >/dev/null 2>&1 & pids+=($!)
sleep 0.5
trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 & pids+=($!)
sleep 0.3

"$@" & program=$!
pids=("$program" "${pids[@]}")

take_snapshot() { scrot -o "$snapshot" >/dev/null 2>&1 && echo "Saved a picture of the virtual display: $snapshot"; }
trap take_snapshot USR1

echo "No display was set: the program runs on the private virtual display $display."
echo "  A picture of that display is saved to $snapshot in 2 seconds;"
echo "  for a new one: kill -USR1 $$ (or: DISPLAY=$display scrot FILE.png)."
echo "  To work with it: DISPLAY=$display xdotool ... ; Ctrl+C ends it."
sleep 2
take_snapshot || true
while kill -0 "$program" 2>/dev/null; do
  wait "$program" || true
done
