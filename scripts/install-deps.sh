#!/usr/bin/env bash
# Installs the Debian packages that building, running, testing and benchmarking
# need, asking dpkg first so that a machine that has them all pays about a second.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang-format locales
  qt6-base-dev
  libxcb1-dev libxcb-shm0-dev libxcb-xinput-dev libxcb-xtest0-dev libxcb-xkb-dev
  libxcb-icccm4-dev libxcb-ewmh-dev libxcb-util-dev libxcb-randr0-dev libxcb-shape0-dev
  libvips-dev libcanberra-dev sound-theme-freedesktop
  fonts-crosextra-carlito
  # tests
  libgtest-dev libgmock-dev xvfb xauth openbox trayer xdotool x11-utils x11-xserver-utils
  xserver-xephyr desktop-file-utils libxcb-res0-dev
  # fuzzing the file readers (scripts/fuzz.sh)
  clang libclang-rt-14-dev
  # benchmarks
  libbenchmark-dev libturbojpeg0-dev scrot maim
)

# One dpkg query for all: a machine that has everything pays well under a second.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
  awk '$NF == "installed" && $(NF-1) == "ok" {print $1}')
missing=()
for p in "${packages[@]}"; do
  grep -qx "$p" <<<"$installed" || missing+=("$p")
done

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi

# Locales whose time, date and number formats the tests compare against.
ensure_locales() {
  local have
  have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z')
  for l in en_GB de_DE en_US pt_BR; do
    if ! grep -qx "${l,,}.utf8" <<<"$have"; then
      "${sudo_cmd[@]}" localedef -i "$l" -f UTF-8 "$l.UTF-8" 2>/dev/null || true
    fi
  done
}

if ((${#missing[@]} == 0)); then
  ensure_locales
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
ensure_locales
