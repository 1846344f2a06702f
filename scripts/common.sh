# What the commands in this folder share. Sourced, not run.
set -euo pipefail

SUITE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export SUITE_ROOT
dist=$SUITE_ROOT/build/win64/dist
cache=${XDG_CACHE_HOME:-$HOME/.cache}/host-access-suite
jobs=${JOBS:-$(nproc)}

export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=}

fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# Answers --help with the comment at the head of the calling script.
handle_help() {
  [[ ${1:-} == --help || ${1:-} == -h ]] || return 0
  sed -n '2,/^[^#]/s/^# \?//p' "$0"
  exit 0
}

install_packages() {
  local missing sudo=()
  missing=$(comm -23 <(grep -v -e '^#' -e '^$' "$SUITE_ROOT/scripts/packages.txt" | sort -u) \
    <(dpkg-query -W -f '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p' | sort -u))
  [[ -n $missing ]] || return 0
  ((EUID == 0)) || sudo=(sudo)
  echo "Installing" $missing >&2
  mkdir -p "$cache"
  # shellcheck disable=SC2086
  (
    flock 9
    "${sudo[@]}" apt-get update -qq || true
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      -o DPkg::Lock::Timeout=300 $missing 9>&-
  ) 9>"$cache/packages.lock" >"$cache/packages.log" 2>&1 </dev/null ||
    fail "cannot install the packages; see $cache/packages.log"
}

# configure PRESET: creates the build folder, or brings its build files up to date.
configure() {
  local folder=$SUITE_ROOT/build/$1 output
  if [[ -f $folder/build.ninja ]]; then
    output=$(ninja -C "$folder" build.ninja 2>&1) && return
  else
    output=$(cd "$SUITE_ROOT" && cmake --preset "$1" 2>&1) && return
  fi
  echo "$output" >&2
  fail "cannot configure $1"
}

# build PRESET [TARGET...]: prints the errors, without the long command lines that Ninja puts before them.
build() {
  local preset=$1
  shift
  configure "$preset"
  ninja -C "$SUITE_ROOT/build/$preset" -j "$jobs" -k 20 --quiet "$@" 2>&1 |
    sed -u -e '/^env CCACHE/d' -e '/^: && /d' -e '/^ninja: Entering/d' -e '/^ninja: no work/d' >&2 ||
    fail "the $preset build failed"
}

# area_rows KIND AREA PRESET...: prints "PRESET TARGET" for what those presets list in AREA or below it.
area_rows() {
  local kind=$1 area=$2 preset
  shift 2
  for preset; do
    configure "$preset"
    awk -v kind="$kind" -v area="${area:+$area/}" \
      '$1 == kind && substr($2, 1, length(area)) == area { print $3, $4 }' "$SUITE_ROOT/build/$preset/areas.txt"
  done | sort -u
}

# build_rows ROWS: builds what area_rows printed.
build_rows() {
  local preset
  for preset in $(cut -d' ' -f1 <<<"$1" | sort -u); do
    # shellcheck disable=SC2046
    build "$preset" $(awk -v preset="$preset" '$1 == preset { print $2 }' <<<"$1")
  done
}

# own_user_folders FOLDER: Wine leads a new user's Desktop, Documents and the like into the home folder; these become
# folders of the prefix, so that what a program saves there stays with the prefix.
own_user_folders() {
  local link
  for link in "$1"/drive_c/users/*/*; do
    [[ -L $link ]] || continue
    rm "$link"
    mkdir "$link"
  done
}

# create_prefix FOLDER [headless]: a Wine prefix with Wine's own fonts, and without a display if asked.
create_prefix() (
  export WINEPREFIX=$1
  unset DISPLAY
  mkdir -p "$1"
  wineboot --init
  cp /usr/share/wine/fonts/* "$1/drive_c/windows/Fonts/"
  if [[ ${2:-} == headless ]]; then
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
  fi
  wineserver -w
  own_user_folders "$1"
  touch "$1/.prepared"
) >/dev/null 2>&1

# clone_prefix FOLDER: a new headless prefix in a moment. Wine's own files are hard links into a template.
clone_prefix() {
  local template=$cache/template
  mkdir -p "$cache"
  (
    flock 9
    [[ -f $template/.prepared ]] || create_prefix "$template" headless 9>&-
  ) 9>"$cache/template.lock"
  [[ -f $template/.prepared ]] || fail "cannot create a Wine prefix"
  cp -al "$template" "$1"
  # Wine writes its fonts in place now and then; through a shared link that would change the fonts under every
  # other prefix's mapped views.
  rm -rf "$1/drive_c/windows/Fonts"
  cp -a "$template/drive_c/windows/Fonts" "$1/drive_c/windows/"
  cp --remove-destination "$template"/*.reg "$1"
  cp --remove-destination "$template"/drive_c/windows/*.ini "$1/drive_c/windows"
  own_user_folders "$1"
}
