#!/usr/bin/env bash
# Drives scripts/install-deps.sh with stand-ins for dpkg-query, apt-get,
# apt-cache, sudo, id and the locale tools on a PATH that holds nothing else of the system's
# package tools, so that no case can reach the network or the real machine.
#   install_deps_test.sh SCRIPT
set -uo pipefail

script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The few ordinary tools the installer uses, and nothing else.
tools="$work/tools"
mkdir -p "$tools"
for t in bash awk grep tr mktemp cat tail rm; do ln -s "$(command -v "$t")" "$tools/$t"; done

# Stand-ins. STATE_* variables say how they behave; every call is logged.
stubs="$work/stubs"
mkdir -p "$stubs"
cat >"$stubs/dpkg-query" <<'STUB'
#!/usr/bin/env bash
# Records the packages asked about; knows those listed in $STATE_INSTALLED as
# installed and $STATE_REMOVED as removed with their configuration kept; like
# the real one, it names the others on stderr and exits 1.
shift 2 # -W -f=...
printf '%s\n' "$@" >"$STATE_DIR/queried"
status=0
for p in "$@"; do
  if grep -qx -- "$p" <<<"${STATE_INSTALLED// /$'\n'}"; then
    echo "$p install ok installed"
  elif grep -qx -- "$p" <<<"${STATE_REMOVED// /$'\n'}"; then
    echo "$p deinstall ok config-files"
  else
    echo "dpkg-query: no packages found matching $p" >&2
    status=1
  fi
done
exit $status
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$STATE_DIR/apt-get"
echo "apt-get $1" >>"$STATE_DIR/calls"
if [[ "$1" == install && "${STATE_INSTALL_FAILS:-}" == 1 ]]; then
  echo "E: Unable to locate package libvips-dev" >&2
  exit 100
fi
exit 0
STUB
cat >"$stubs/apt-cache" <<'STUB'
#!/usr/bin/env bash
# Like a release's apt: every package has a candidate but those listed in
# $STATE_UNOFFERED, which it has never heard of and so says nothing about.
echo "apt-cache $1" >>"$STATE_DIR/calls"
shift # policy
printf '%s\n' "$@" >>"$STATE_DIR/apt-cache"
for p in "$@"; do
  grep -qx -- "$p" <<<"${STATE_UNOFFERED// /$'\n'}" && continue
  printf '%s:\n  Installed: (none)\n  Candidate: 1.0-1\n  Version table:\n' "$p"
done
STUB
cat >"$stubs/sudo" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$STATE_DIR/sudo"
exec "$@"
STUB
cat >"$stubs/id" <<'STUB'
#!/usr/bin/env bash
echo "${STATE_UID:-0}"
STUB
cat >"$stubs/locale" <<'STUB'
#!/usr/bin/env bash
printf '%s\n' C C.utf8 en_GB.utf8 de_DE.utf8 en_US.utf8 pt_BR.utf8
STUB
chmod +x "$stubs"/*

# run NAME [VAR=value...]: runs the installer in a state folder of its own.
run() {
  local name=$1
  shift
  state="$work/$name"
  mkdir -p "$state"
  env -i HOME="$work" PATH="$stubs:$tools" STATE_DIR="$state" "$@" \
    bash "$script" >"$state/out" 2>"$state/err"
  echo $? >"$state/status"
}

fail() {
  echo "FAIL [$1]: $2" >&2
  for f in out err apt-get; do
    [[ -s "$state/$f" ]] && { echo "--- $f" >&2; cat "$state/$f" >&2; }
  done
  failures=$((failures + 1))
}

expect_status() { [[ $(cat "$state/status") == "$2" ]] || fail "$1" "exit status $(cat "$state/status"), expected $2"; }

installed_list() { sed -n 's/^install -y -qq --no-install-recommends //p' "$state/apt-get" 2>/dev/null; }

# The list as the installer has it: one entry a line, "a|b" for the first of
# these that the release offers.
mapfile -t entries < <(env -i PATH="$stubs:$tools" STATE_DIR="$work" bash "$script" --list)
((${#entries[@]} > 3)) || { echo "FAIL: install-deps.sh --list printed ${#entries[@]} entries" >&2; exit 1; }
firsts=() alternated=()
for e in "${entries[@]}"; do
  firsts+=("${e%%|*}")
  [[ "$e" == *"|"* ]] && alternated+=("$e")
done
words() { tr '\n' ' ' | sed 's/ $//'; }

# None of the packages: the first name of every entry is installed, after an
# update; dpkg is asked about every name, apt only about entries with choices.
run none
expect_status none 0
[[ $(words <"$state/queried") == "$(tr '|' '\n' < <(printf '%s\n' "${entries[@]}") | words)" ]] ||
  fail none "dpkg-query was asked about '$(words <"$state/queried")'"
[[ $(head -n 1 "$state/apt-get" 2>/dev/null) == "update -qq" ]] || fail none "no apt-get update before the install"
[[ $(installed_list) == "${firsts[*]}" ]] || fail none "installed '$(installed_list)', expected '${firsts[*]}'"
if ((${#alternated[@]} > 0)); then
  [[ $(words <"$state/calls") == "apt-get update apt-cache policy apt-get install" ]] ||
    fail none "apt was called in the order '$(words <"$state/calls")'"
  [[ $(words <"$state/apt-cache") == "$(tr '|' '\n' < <(printf '%s\n' "${alternated[@]}") | words)" ]] ||
    fail none "apt-cache was asked about '$(words <"$state/apt-cache")'"
fi

# Some of them: only the others are installed; a package removed with its
# configuration kept counts as missing.
have="${firsts[0]} ${firsts[2]} ${firsts[3]}"
run some STATE_INSTALLED="$have" STATE_REMOVED="${firsts[1]}"
expect_status some 0
expected=$(printf '%s\n' "${firsts[@]}" | grep -vxF -e "${firsts[0]}" -e "${firsts[2]}" -e "${firsts[3]}" | words)
[[ $(installed_list) == "$expected" ]] || fail some "installed '$(installed_list)', expected '$expected'"

# All of them: apt-get is never called.
run all STATE_INSTALLED="${firsts[*]}"
expect_status all 0
[[ ! -e "$state/apt-get" ]] || fail all "apt-get was called: $(cat "$state/apt-get")"

# Entries with alternatives, for each one in the list: a release that offers
# only a later name gets that one; an installed later name is as good as the
# first; a release that offers none of them is told so before anything is
# installed.
for e in "${alternated[@]}"; do
  IFS='|' read -r -a names <<<"$e"
  others=$(printf '%s\n' "${firsts[@]}" | grep -vxF -- "${names[0]}" | words)
  run "later-$e" STATE_INSTALLED="$others" STATE_UNOFFERED="${names[*]:0:${#names[@]}-1}"
  expect_status "later-$e" 0
  [[ $(installed_list) == "${names[-1]}" ]] || fail "later-$e" "installed '$(installed_list)', expected '${names[-1]}'"

  run "installed-$e" STATE_INSTALLED="$others ${names[-1]}"
  expect_status "installed-$e" 0
  [[ ! -e "$state/apt-get" ]] || fail "installed-$e" "apt-get was called: $(cat "$state/apt-get")"

  run "unoffered-$e" STATE_INSTALLED="$others" STATE_UNOFFERED="${names[*]}"
  [[ $(cat "$state/status") != 0 ]] || fail "unoffered-$e" "exited 0"
  grep -q "^install" "$state/apt-get" && fail "unoffered-$e" "apt-get install was called"
  grep -qF "${names[0]}, ${names[1]}" "$state/err" || fail "unoffered-$e" "the names are not given"
done

# A failing install ends with a status and says what failed and what to run.
run broken STATE_INSTALL_FAILS=1
[[ $(cat "$state/status") != 0 ]] || fail broken "a failed apt-get install exited 0"
grep -q "Unable to locate package" "$state/err" || fail broken "apt-get's own reason is not shown"
grep -q "apt-get install --no-install-recommends ${firsts[0]}" "$state/err" || fail broken "no command to fix it"

# An ordinary user goes through sudo; without sudo the user is told what to run as root.
run user STATE_UID=1000 STATE_INSTALLED="${firsts[*]:1}"
expect_status user 0
grep -q "^apt-get install" "$state/sudo" 2>/dev/null || fail user "apt-get install did not go through sudo"
rm "$stubs/sudo"
run user-without-sudo STATE_UID=1000 STATE_INSTALLED="${firsts[*]:1}"
[[ $(cat "$state/status") != 0 ]] || fail user-without-sudo "exited 0 without installing"
[[ ! -e "$state/apt-get" ]] || fail user-without-sudo "apt-get was called without root"
grep -q "sudo is not installed" "$state/err" || fail user-without-sudo "no reason given"
grep -q "apt-get install --no-install-recommends ${firsts[0]}" "$state/err" || fail user-without-sudo "no command to fix it"

if ((failures > 0)); then
  echo "$failures case(s) failed" >&2
  exit 1
fi
echo "install-deps: all cases passed"
