#!/usr/bin/env bash
# Installs the Debian packages that building, running, testing and benchmarking
# need, asking dpkg first so that a machine that has them all pays about a second.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev
  libxcb1-dev libxcb-shm0-dev libxcb-xinput-dev libxcb-xtest0-dev libxcb-xkb-dev
  libxcb-icccm4-dev libxcb-ewmh-dev libxcb-util-dev libxcb-randr0-dev
  libvips-dev libcanberra-dev sound-theme-freedesktop
  fonts-crosextra-carlito
  # tests
  libgtest-dev libgmock-dev xvfb xauth openbox trayer xdotool x11-utils x11-xserver-utils
  xserver-xephyr desktop-file-utils libxcb-res0-dev
  # benchmarks
  libbenchmark-dev libturbojpeg0-dev scrot maim
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
