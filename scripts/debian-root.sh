#!/usr/bin/env bash
# Runs a command in a fresh minimal Debian root (debootstrap's minbase, plus git)
# holding a clone of this repository's committed HEAD at /root/project: how CI
# builds and tests on a Debian release other than the machine's own. Needs root.
# Packages come from the machine's own apt sources, the release's name swapped.
#   scripts/debian-root.sh [--keep] [--deps] [--with FILE]... 12|13 COMMAND [ARGS...]
#   scripts/debian-root.sh 13 ./test.sh       (CI is passed on when it is set)
# --with copies FILE into /root of the root before the command, e.g. a package
# to install there (tests/package/fresh_install.sh).
# --deps starts from a root that already holds the packages
# scripts/install-deps.sh installs, as a machine that has built the project
# before: CI's repeated runs then need neither the mirror nor the time.
# The minimal root is made once (two to four minutes) and kept in
# $TAVREL_ROOT_CACHE (/var/tmp/tavrel-debian by default; set it empty to keep
# none); so is the root with the packages, made again when the installer's
# list changes or after a week (the release's updates). Each run works on a
# copy, removed at the end unless --keep.
set -euo pipefail
cd "$(dirname "$0")/.."
# debootstrap and chroot live in sbin, which a root shell may lack on its PATH.
export PATH=$PATH:/usr/sbin:/sbin

keep=0
deps=0
with=()
while (($# > 0)); do
  case "$1" in
    --keep) keep=1; shift ;;
    --deps) deps=1; shift ;;
    --with) with+=("$(realpath "${2:?--with needs a file}")"); shift 2 ;;
    *) break ;;
  esac
done
release=${1:-}
case "$release" in
  12) suite=bookworm ;;
  13) suite=trixie ;;
  *)
    echo "usage: scripts/debian-root.sh [--keep] [--deps] [--with FILE]... 12|13 COMMAND [ARGS...]" >&2
    exit 2
    ;;
esac
shift
(($# > 0)) || { echo "debian-root: no command given" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "debian-root: needs root (debootstrap, chroot, mount)" >&2; exit 2; }
head=$(git rev-parse HEAD)

# The machine's apt sources, either format, with its release's name replaced:
# the same mirror, and the security and updates suites of the new release.
sources=""
if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
  sources=$(sed -E "s/\b(bookworm|trixie|forky)\b/$suite/g" /etc/apt/sources.list.d/debian.sources)
  mirror=$(awk '/^URIs:/ {print $2; exit}' <<<"$sources")
elif [[ -f /etc/apt/sources.list ]]; then
  sources=$(sed -E "s/\b(bookworm|trixie|forky)\b/$suite/g" /etc/apt/sources.list)
  mirror=$(awk '$1 == "deb" {print $2; exit}' <<<"$sources")
fi
mirror=${mirror:-http://deb.debian.org/debian}

# make_base DIR: the minimal root with apt lists and git, in DIR.
make_base() {
  local dir=$1 log=$1.log
  command -v debootstrap >/dev/null || {
    apt-get update -qq && apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
  }
  echo "debian-root: making a minimal Debian $release root from $mirror"
  rm -rf "$dir"
  if ! debootstrap --variant=minbase "$suite" "$dir" "$mirror" >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "debian-root: debootstrap failed (above; the whole log is $log)" >&2
    return 1
  fi
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    printf '%s\n' "$sources" >"$dir/etc/apt/sources.list.d/debian.sources"
    rm -f "$dir/etc/apt/sources.list"
  elif [[ -n "$sources" ]]; then
    printf '%s\n' "$sources" >"$dir/etc/apt/sources.list"
  fi
  cp /etc/resolv.conf "$dir/etc/" 2>/dev/null || true
  chroot "$dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    bash -c 'apt-get update -qq && apt-get install -y -qq --no-install-recommends git ca-certificates' \
    >>"$log" 2>&1 || { tail -n 20 "$log" >&2; return 1; }
  rm -f "$log"
}

# in_root DIR COMMAND [ARGS...]: runs COMMAND in the root DIR, in a mount
# namespace of its own, so that the mounts go when it ends, however it ends.
in_root() {
  unshare --mount --propagation private bash -c '
    root=$1
    shift
    for m in proc sys dev dev/pts; do mount --bind "/$m" "$root/$m" || exit 1; done
    mount -t tmpfs tmpfs "$root/dev/shm" || exit 1
    exec chroot "$root" env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 CI="${CI:-}" \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
  ' debian-root "$@"
}

# install_deps DIR: the project's packages installed in the root DIR by the
# project's own installer.
install_deps() {
  local dir=$1 log=$1.log
  echo "debian-root: installing the project's packages in a Debian $release root"
  cp scripts/install-deps.sh "$dir/root/install-deps.sh"
  if ! in_root "$dir" /root/install-deps.sh >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "debian-root: installing the packages failed (above)" >&2
    return 1
  fi
  rm -f "$dir/root/install-deps.sh" "$log"
  in_root "$dir" apt-get clean
}

work=$(mktemp -d "/var/tmp/tavrel-debian-$release.XXXXXX")
root=$work/root
cleanup() {
  if ((keep)); then
    echo "debian-root: the root is kept in $root"
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
# An interrupted or timed-out run removes its copy too.
trap 'exit 130' INT
trap 'exit 143' TERM

cache=${TAVREL_ROOT_CACHE-/var/tmp/tavrel-debian}
if [[ -n "$cache" ]]; then
  mkdir -p "$cache"
  # One run makes a cached root while any other waits for it.
  exec {lock}>"$cache/$release.lock"
  flock "$lock"
  if [[ ! -e "$cache/$release/.ready" ]]; then
    make_base "$cache/$release.new"
    touch "$cache/$release.new/.ready"
    rm -rf "$cache/$release"
    mv "$cache/$release.new" "$cache/$release"
  fi
  from=$cache/$release
  if ((deps)); then
    stamp=$(sha256sum scripts/install-deps.sh | cut -d' ' -f1)
    ready=$cache/$release-deps/.ready
    if [[ ! -e "$ready" || "$(cat "$ready")" != "$stamp" ||
      -n "$(find "$ready" -mtime +7)" ]]; then
      rm -rf "$cache/$release-deps.new"
      mkdir "$cache/$release-deps.new"
      cp -a "$cache/$release/." "$cache/$release-deps.new/"
      install_deps "$cache/$release-deps.new"
      echo "$stamp" >"$cache/$release-deps.new/.ready"
      rm -rf "$cache/$release-deps"
      mv "$cache/$release-deps.new" "$cache/$release-deps"
    fi
    from=$cache/$release-deps
  fi
  flock -u "$lock"
  mkdir "$root"
  cp -a "$from/." "$root/"
else
  make_base "$root"
  if ((deps)); then
    install_deps "$root"
  fi
fi

git clone -q "$PWD" "$root/root/project"
git -C "$root/root/project" checkout -q "$head"
for f in "${with[@]}"; do cp "$f" "$root/root/"; done

echo "debian-root: running '$*' in a Debian $release root at $(git rev-parse --short HEAD)"
set +e
in_root "$root" bash -c 'cd /root/project && "$@"' debian-root "$@"
status=$?
set -e
echo "debian-root: '$*' exited with $status"
exit "$status"
