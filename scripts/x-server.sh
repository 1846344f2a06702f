# The X server's part of scripts/run. Sourced, not run.

x_settings_key='HKEY_CURRENT_USER\Software\Vantorel\X\Configurations\Default'
x_first_port=6000
x_first_string_setting=2048
x_display_setting=1058
# Unless told otherwise it listens on the loopback address only, and shows no splash window.
declare -A x_settings=([1066]=0 [2083]=127.0.0.1 [1054]=1)
x_started=()

quiet_wine() { wine "$@" >/dev/null 2>&1 </dev/null; }

free_display() {
  python3 -c "import socket; s = socket.socket(); s.bind(('127.0.0.1', 0)); print(s.getsockname()[1] - $x_first_port)"
}

settings_as_registry_file() {
  local id value
  printf 'REGEDIT4\n\n[%s]\n' "$x_settings_key"
  for id in "${!x_settings[@]}"; do
    value=${x_settings[$id]//\\/\\\\}
    if ((id < x_first_string_setting)); then
      printf '"%s"=dword:%08x\n' "$id" $((value & 0xFFFFFFFF))
    else
      printf '"%s"="%s"\n' "$id" "${value//\"/\\\"}"
    fi
  done
}

# Ends what was started, and gives the prefix its own settings back.
stop_x_server() {
  kill "${x_started[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  if [[ -z ${x_prefix_is_temporary:-} ]]; then
    quiet_wine reg delete "$x_settings_key" /f || true
    [[ ! -f $x_work/earlier.reg ]] || quiet_wine reg import "Z:$x_work/earlier.reg"
  fi
  rm -rf "$x_work"
}

# The server has begun to serve once it answers a connection, even with a refusal. This one asks for protocol version 0.
x_server_answers() {
  timeout 5 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$0" && printf "l\0\0\0\0\0\0\0\0\0\0\0" >&3 && read -rn1 -u3' "$1" 2>/dev/null
}

start_x_server() {
  local display=${x_settings[$x_display_setting]:=$(free_display)} deadline=$((SECONDS + 60))
  x_work=$(mktemp -d)
  [[ -n ${x_prefix_is_temporary:-} ]] || quiet_wine reg export "$x_settings_key" "Z:$x_work/earlier.reg" || true
  trap stop_x_server EXIT
  trap 'exit 143' TERM INT HUP
  settings_as_registry_file >"$x_work/settings.reg"
  quiet_wine reg import "Z:$x_work/settings.reg" || fail "cannot store the settings"
  wine "$dist/ZT.exe" -nfcs -nm >&2 </dev/null &
  x_started+=($!)
  until x_server_answers $((x_first_port + display)); do
    kill -0 "${x_started[0]}" 2>/dev/null || fail "the X server ended; is another one running in $WINEPREFIX?"
    ((SECONDS < deadline)) || fail "the X server does not answer"
    sleep 0.1
  done
  x_display=127.0.0.1:$display
}

show_x_clients() {
  local client picture=$SUITE_ROOT/build/x-server.png
  local clients=('xterm -geometry 80x24+20+40' 'xclock -geometry 180x180+560+40' 'xlogo -geometry 180x180+780+40'
    'xeyes -geometry 180x120+560+300' 'xcalc -geometry +780+300')
  for client in "${clients[@]}"; do
    # shellcheck disable=SC2086
    DISPLAY=$x_display $client </dev/null 2>/dev/null &
    x_started+=($!)
  done
  echo "The X server runs as DISPLAY=$x_display."
  if has_desktop; then
    wait "${x_started[0]}" || true
    return
  fi
  for client in "${clients[@]}"; do
    DISPLAY=$x_display timeout 30 sh -c 'until xwininfo -root -tree | grep -qF "(\"$0\""; do sleep 0.2; done' "${client%% *}" ||
      fail "${client%% *} did not come up"
  done
  wine "$SUITE_ROOT/build/win64/bin/screenshot.exe" "$picture" </dev/null || fail "cannot take the screenshot"
  echo "There is no desktop to show it on, so here is a picture: $picture"
}

run_x() {
  local arguments=("$@")
  while (($# > 0)) && [[ $1 != -- ]]; do
    [[ $1 == --set && ${2:-} =~ ^([0-9]+)=(.*)$ ]] || fail "expected --set ID=VALUE or --; see --help"
    local id=$((10#${BASH_REMATCH[1]})) value=${BASH_REMATCH[2]}
    # Settings below the first text setting are decimal numbers, whatever zeros lead them.
    if ((id < x_first_string_setting)); then
      [[ $value =~ ^(-?)([0-9]+)$ ]] || fail "setting $id takes a number, not '$value'"
      value=${BASH_REMATCH[1]}$((10#${BASH_REMATCH[2]}))
    fi
    x_settings[$id]=$value
    shift 2
  done
  if [[ -z ${x_prefix_is_temporary:-} ]]; then
    install_packages
    build win64 ZT
    (($# > 1)) || has_desktop || build win64 screenshot
    # A prefix holds one X server, so unattended runs each get their own.
    [[ -n ${WINEPREFIX:-} ]] || has_desktop ||
      x_prefix_is_temporary=1 exec "$SUITE_ROOT/scripts/in-prefix" "$SUITE_ROOT/scripts/run" x "${arguments[@]}"
    prepare_prefix
  fi
  start_x_server
  if (($# > 1)); then
    DISPLAY=$x_display env -u x_prefix_is_temporary "${@:2}"
  else
    show_x_clients
  fi
}
