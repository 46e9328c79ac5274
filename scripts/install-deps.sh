#!/usr/bin/env bash
# Installs the Debian packages that building, running, testing and benchmarking
# need, asking dpkg first so that a machine that has them all pays about a second.
# Any failure says what failed and how to fix it. Works on Debian 12 and 13.
#   scripts/install-deps.sh          installs what is missing
#   scripts/install-deps.sh --list   prints the list below, one entry a line
set -euo pipefail

# "a|b": the first of these that this release's apt offers; one that is
# installed already is as good.
packages=(
  # build
  cmake ninja-build g++ pkg-config clang-format locales
  qt6-base-dev
  libxcb1-dev libxcb-shm0-dev libxcb-xinput-dev libxcb-xtest0-dev libxcb-xkb-dev
  libxcb-icccm4-dev libxcb-ewmh-dev libxcb-util-dev libxcb-randr0-dev libxcb-xfixes0-dev libxcb-shape0-dev
  libvips-dev libjpeg62-turbo-dev libcanberra-dev sound-theme-freedesktop
  libwayland-dev wayland-protocols nlohmann-json3-dev qt6-wayland
  # the wlroots protocol files: a package of their own from Debian 13 on
  "librust-wayland-protocols-wlr-dev|librust-wayland-protocols-dev"
  fonts-crosextra-carlito
  # tests
  libgtest-dev libgmock-dev xvfb xauth openbox trayer xdotool x11-utils x11-xserver-utils
  xserver-xephyr desktop-file-utils libxcb-res0-dev x11-xkb-utils libsm-dev libice-dev
  dbus-daemon
  sway wtype
  pipewire wireplumber xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk fuse3
  # fuzzing the file readers (scripts/fuzz.sh)
  clang libclang-rt-dev
  # benchmarks
  libbenchmark-dev libturbojpeg0-dev libpng-dev scrot maim grim libjpeg-turbo-progs
  # the Debian package (cpack) and its checks
  dpkg-dev lintian appstream
)

if [[ "${1:-}" == --list ]]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

fail() {
  echo "install-deps: $1" >&2
  shift
  for line in "$@"; do echo "  $line" >&2; done
  exit 1
}

# One dpkg query for all: a machine that has everything pays well under a second.
# dpkg-query exits 1 when it has never heard of a package (a fresh machine) and
# still prints what it knows; only what it prints counts.
names=()
for entry in "${packages[@]}"; do
  IFS='|' read -r -a alternatives <<<"$entry"
  names+=("${alternatives[@]}")
done
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${names[@]}" 2>/dev/null || true)
declare -A is_installed=()
while read -r p; do
  [[ -n "$p" ]] && is_installed[$p]=1
done < <(awk '$NF == "installed" && $(NF-1) == "ok" {print $1}' <<<"$installed")
missing=()
for entry in "${packages[@]}"; do
  IFS='|' read -r -a alternatives <<<"$entry"
  have=0
  for p in "${alternatives[@]}"; do
    [[ -n "${is_installed[$p]:-}" ]] && have=1
  done
  ((have)) || missing+=("$entry")
done

# Entries with alternatives in missing become the first name that apt has a
# candidate for: `apt-cache policy` prints nothing for a name it does not know
# and "Candidate: (none)" for one it cannot install. Returns 1, with the entry
# in unoffered, when apt offers none of an entry's names.
choose_alternatives() {
  local entry i p choices=() alternatives=()
  local -A offered=()
  for entry in "${missing[@]}"; do
    [[ "$entry" == *"|"* ]] && choices+=("${entry//|/ }")
  done
  ((${#choices[@]} > 0)) || return 0
  # shellcheck disable=SC2068 # the entries are split into names on purpose
  while read -r p; do
    [[ -n "$p" ]] && offered[$p]=1
  done < <(apt-cache policy ${choices[@]} 2>/dev/null |
    awk '/^[^ ].*:$/ {name = substr($0, 1, length($0) - 1)}
         /^  Candidate:/ && $2 != "(none)" {print name}')
  for i in "${!missing[@]}"; do
    entry=${missing[i]}
    [[ "$entry" == *"|"* ]] || continue
    IFS='|' read -r -a alternatives <<<"$entry"
    for p in "${alternatives[@]}"; do
      if [[ -n "${offered[$p]:-}" ]]; then
        missing[i]=$p
        break
      fi
    done
    if [[ "${missing[i]}" == *"|"* ]]; then
      unoffered=$entry
      return 1
    fi
  done
}

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  if ((${#missing[@]} > 0)) && ! command -v sudo >/dev/null; then
    # Without the update that root would run, apt's lists may be old: an
    # entry it cannot settle is shown with its alternatives.
    choose_alternatives || true
    fail "these packages are missing and sudo is not installed: ${missing[*]}" \
      "Install them as root:" \
      "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
  fi
  sudo_cmd=(sudo)
fi

# Locales whose time, date and number formats the tests compare against.
ensure_locales() {
  local have l
  have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' || true)
  for l in en_GB de_DE en_US pt_BR; do
    if ! grep -qx "${l,,}.utf8" <<<"$have"; then
      "${sudo_cmd[@]}" localedef -i "$l" -f UTF-8 "$l.UTF-8" 2>/dev/null ||
        echo "install-deps: could not make the locale $l.UTF-8 (tests of its formats will fail);" \
          "as root: localedef -i $l -f UTF-8 $l.UTF-8" >&2
    fi
  done
}

if ((${#missing[@]} == 0)); then
  ensure_locales
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "${sudo_cmd[@]}" apt-get update -qq >"$log" 2>&1; then
  cat "$log" >&2
  fail "apt-get update failed (above); check the network and /etc/apt/sources.list*, then run this again."
fi

if ! choose_alternatives; then
  fail "apt offers none of ${unoffered//|/, } (one of them is needed)." \
    "Check /etc/apt/sources.list* (the release's main component), then run this again."
fi

echo "Installing: ${missing[*]}"
if ! "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  fail "apt-get could not install some of: ${missing[*]}" \
    "The lines above say why. Fix that, then run this again, or install them yourself:" \
    "  apt-get install --no-install-recommends ${missing[*]}"
fi
ensure_locales
