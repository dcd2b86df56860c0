# Helpers of the run on a share that hangs (e2e_hungshare.sh): the FUSE share and its rules,
# the player's start, close and exit, the window manager's ping, what the screen shows of the
# player bar, and checks that are counted instead of ending the run, so that one run names
# every check that fails. Expects $out, $here, $player and $ping, and e2e_lib.sh sourced.
failed=()
pid=""
main=""

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) * 1000 }'; }

# check <what> <value> <bound> <unit>: passes when the value is a number no larger than the
# bound; a value that is no number ("none within 15 s") fails.
check() {
  if ! [[ $2 =~ ^[0-9]+(\.[0-9]+)?$ ]]; then
    echo "FAILED: $1: $2 (bound $3 $4)"
    failed+=("$1")
  elif awk -v v="$2" -v b="$3" 'BEGIN { exit !(v <= b) }'; then
    echo "ok: $1: $2 $4 (bound $3 $4)"
  else
    echo "FAILED: $1: $2 $4 (bound $3 $4)"
    failed+=("$1")
  fi
}

# expect <what> <command...>: passes when the command succeeds.
expect() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failed+=("$what")
  fi
}

report() {
  if [ "${#failed[@]}" -gt 0 ]; then
    echo "checks that failed (${#failed[@]}):"
    printf '  %s\n' "${failed[@]}"
    exit 1
  fi
  echo "e2e hung share: all checks passed"
}

# The share answers again before anything is stopped: a thread blocked in one of its reads
# could not be killed otherwise.
finish() {
  clear_rules 2>/dev/null || true
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  cleanup
  fusermount -u -z "$out/mount" 2>/dev/null || true
}

# The share's server (gorble-hangfs beside the player), a desktop, and the share mounted:
# exits the run with 77 (skipped) where /dev/fuse cannot be used or the share does not mount.
# Needs $player, $out and the functions of e2e_lib.sh.
start_desktop_and_share() {
  if [ ! -r /dev/fuse ] || [ ! -w /dev/fuse ]; then
    echo "skipped: no usable /dev/fuse"
    exit 77
  fi
  hangfs=${GORBLE_HANGFS:-$(dirname "$player")/gorble-hangfs}
  [ -x "$hangfs" ] || { echo "no gorble-hangfs at $hangfs (set GORBLE_HANGFS)" >&2; exit 1; }
  fusermount -u -z "$out/mount" 2>/dev/null || true
  rm -rf "$out" && mkdir -p "$out/source" "$out/mount"
  trap finish EXIT
  start_desktop "$out"
  start_share || { echo "skipped: the FUSE share did not mount ($(cat "$out/fs.err"))"; exit 77; }
}

start_share() {
  : >"$out/rules"
  : >"$out/fs.log"
  "$hangfs" "$out/source" "$out/mount" "$out/rules" "$out/fs.log" 2>"$out/fs.err" &
  pids+=($!)
  touch "$out/source/.up"
  for _ in $(seq 200); do
    [ -e "$out/mount/.up" ] && return 0
    sleep 0.05
  done
  return 1
}

# One rule for the whole share, written at once: the file system reads the rules at every read.
set_rule() {
  echo "$1 $2 $3" >"$out/rules.new"
  mv -f "$out/rules.new" "$out/rules"
}

clear_rules() {
  : >"$out/rules.new"
  mv -f "$out/rules.new" "$out/rules"
}

# Waits for a line of the share's log, for $2 tenths of a second.
wait_log() {
  for _ in $(seq "$2"); do
    grep -qx "$1" "$out/fs.log" && return 0
    sleep 0.1
  done
  fail "the share's log has no line '$1'"
}

# Starts the player on a file of the share, as a file manager would; sets pid, main,
# started (the command) and main_shown.
start_player() {
  started=$(now)
  "$player" "$out/mount/$1" >"$out/player-$1.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  main=$(wait_window "^Bazzo Gorble's (Media Player|- $1)\$")
  main_shown=$(now)
  echo "command line to the main window: $(seconds "$started" "$main_shown") s"
}

# The open of file $1, whose reads hang, gives up with the error window within 5.5 s of the
# command (the file's open on the share), and the main window answers the ping right after.
open_fails_in_time() {
  local opened="" error="" shown
  for _ in $(seq 750); do # 15 s
    [ -z "$opened" ] && grep -qx "open $1" "$out/fs.log" && opened=$(now)
    error=$(error_window) || true
    [ -n "$error" ] && break
    sleep 0.02
  done
  if [ -z "$error" ]; then
    check "the file's open on the share to the error window" "none within 15 s" 5.5 s
    ping_window "the main window, no error window after 15 s" "$main" 0 500
    return
  fi
  shown=$(now)
  echo "command line to the error window: $(seconds "$started" "$shown") s"
  echo "main window shown to the error window: $(seconds "$main_shown" "$shown") s"
  check "the file's open on the share to the error window" \
    "$(seconds "${opened:-$started}" "$shown")" 5.5 s
  ping_window "the main window, right after the error window appeared" "$main" 1000 500
  shoot "$out/error-$1.png"
  close_error_windows
}

# ping_window <what> <window> <period ms> <bound ms>: pings the window for the period (once
# for 0) and checks the worst round trip against the bound.
ping_window() {
  local log rc=0 worst
  log="$out/ping-$(date +%s%N).log"
  "$ping" --timeout "$ping_timeout" --for "$3" --interval 50 --bound "$4" "$2" >"$log" 2>&1 \
    || rc=$?
  sed 's/^/  /' "$log"
  worst=$(sed -n 's/.*worst \([0-9.]*\) ms.*/\1/p' "$log")
  [ "$rc" -le 1 ] || fail "cannot ping window $2"
  check "$1: the worst round trip" "${worst:-none within $ping_timeout ms}" "$4" ms
}

# Clicks Stop and pings at once: the first answer comes once the click has been handled, so
# it bounds Stop's own time (0.5 s) and the window's answer after it (0.5 s).
stop_and_ping() {
  local clicked answered rc=0
  xdotool mousemove --window "$1" $((8 + 28 + 14)) 34
  sleep 0.2
  clicked=$(now)
  xdotool click 1
  "$ping" --timeout "$ping_timeout" "$1" >"$out/ping-stop.log" 2>&1 || rc=$?
  answered=$(now)
  sed 's/^/  /' "$out/ping-stop.log"
  if [ "$rc" = 0 ]; then
    check "Stop's click to the window's first answer" "$(ms "$clicked" "$answered")" 1000 ms
  else
    check "Stop's click to the window's first answer" "none within $ping_timeout ms" 1000 ms
  fi
  ping_window "the window after Stop" "$1" 1500 500
}

error_window() { xdotool search --onlyvisible --name "^Error!\$" 2>/dev/null | head -n 1; }
no_error_window() { [ -z "$(error_window)" ]; }

# Closes the error windows of a failed open: its own, then the fallback sound's, until none
# has been shown for a second.
close_error_windows() {
  local id
  for _ in $(seq 8); do
    id=$(error_window) || true
    if [ -z "$id" ]; then
      sleep 1
      id=$(error_window) || true
      [ -z "$id" ] && return 0
    fi
    timeout 5 xdotool windowactivate --sync "$id" 2>/dev/null || true
    xdotool key --clearmodifiers alt+F4
    sleep 0.5
  done
  fail "the error windows keep coming"
}

# The splash lies above the main window for its first seconds: the screen shows the player
# bar only once it is gone.
wait_splash_gone() {
  local id shown
  for _ in $(seq 100); do
    shown=""
    for id in $(player_windows); do
      [ "$(client_size "$id")" = "568 375" ] && shown=yes
    done
    [ -z "$shown" ] && return 0
    sleep 0.1
  done
  fail "the splash is still shown"
}

player_windows() { xdotool search --onlyvisible --class "^gorble-player\$" 2>/dev/null; }

# Closes the main window as its close box does and measures until no window of the player
# is shown. On two busy cores openbox may give the window the focus only a while after it was
# asked to, and an Alt+F4 before then goes to no window of the player's, as a user's would: the
# press waits for the focus, and is made again, counted, while the windows stand 2 s after it.
# The time counts from the press that the windows went after.
close_player() {
  local closing gone="" presses=0
  while [ -z "$gone" ] && [ "$presses" -lt 5 ]; do
    timeout 5 xdotool windowactivate --sync "$main" 2>/dev/null || true
    for _ in $(seq 100); do
      [ "$(xdotool getactivewindow 2>/dev/null)" = "$((main))" ] && break
      sleep 0.1
    done
    closing=$(now)
    xdotool key --clearmodifiers alt+F4
    presses=$((presses + 1))
    for _ in $(seq 100); do # 2 s
      player_windows >/dev/null || { gone=$(now); break; }
      sleep 0.02
    done
  done
  [ "$presses" -gt 1 ] && echo "the close was pressed $presses times"
  check "close to the player's windows gone" \
    "$([ -n "$gone" ] && seconds "$closing" "$gone" || echo "none within 2 s of 5 presses")" 1.0 s
  closed=$(now)
}

# The share answers again; the player, whose abandoned reads return now, ends with status 0.
release_and_exit() {
  local status="" released
  sleep 0.5
  echo "player process there 0.5 s after its windows went: $(kill -0 "$pid" 2>/dev/null \
    && echo "yes (a thread in a read of the share)" || echo no)"
  clear_rules
  released=$(now)
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAILED: the player ends within 10 s of the share answering"
    failed+=("the player ends within 10 s of the share answering")
    kill -9 "$pid" 2>/dev/null || true
  else
    wait "$pid" && status=0 || status=$?
    echo "the share answering to the player's exit: $(seconds "$released" "$(now)") s"
    expect "exit status 0 (was $status)" [ "$status" = 0 ]
  fi
  wait "$pid" 2>/dev/null || true
  pid=""
}

# The buttons that are enabled among play, stop and back, read from the screen: a button's
# glyph has its colour when it is enabled and is grey when not.
enabled_buttons() {
  local shot="$out/buttons.png" b n i=0 set=""
  shoot_client "$1" "$shot" 2>/dev/null || return 0
  for b in play:rgb\(0,160,0\) stop:rgb\(208,0,0\) back:rgb\(0,0,208\); do
    n=$(convert "$shot" -crop "27x18+$((9 + 28 * i))+25" +repage -fill white +opaque "${b#*:}" \
        -fill black -opaque "${b#*:}" -format "%[fx:round(w*h*(1-mean))]" info:)
    [ "$n" -gt 0 ] && set="$set ${b%%:*}"
    i=$((i + 1))
  done
  echo "${set# }"
}

# buttons_become <window> <enabled set> <tenths of a second>
buttons_become() {
  for _ in $(seq "$3"); do
    [ "$(enabled_buttons "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  echo "enabled buttons are [$(enabled_buttons "$1")], not [$2]"
  return 1
}

wait_buttons() { buttons_become "$@" || fail "the buttons do not become [$2]"; }

# wait_stream <yes|no> <tenths>: the player's stream on the sound server is held (yes) or
# plays (no).
wait_stream() {
  for _ in $(seq "$2"); do
    pactl list sink-inputs 2>/dev/null | grep -q "Corked: $1" && return 0
    sleep 0.1
  done
  return 1
}

# Waits for the player's stream to be held (for $1 tenths of a second), counting a failed
# check for an error window shown meanwhile.
watch_for_error_window() {
  for _ in $(seq "$1"); do
    if ! no_error_window; then
      shoot "$out/error-while-playing.png"
      expect "no error window while playing" false
      return 0
    fi
    wait_stream yes 1 && return 0
  done
  expect "the sound stops within $(($1 / 10)) s" false
}

# How far the progress bar is filled, in percent, read across its middle row.
bar_percent() {
  local shot="$out/bar.png" n
  shoot_client "$1" "$shot"
  n=$(convert "$shot" -crop "260x1+5+12" +repage -fill white +opaque "rgb(32,111,255)" \
      -fill black -opaque "rgb(32,111,255)" -format "%[fx:round(w*h*(1-mean))]" info:)
  echo $((n * 100 / 260))
}

bar_moved() {
  local diff
  diff=$(compare -metric AE <(convert "$1" -crop 260x10+5+7 +repage png:-) \
                            <(convert "$2" -crop 260x10+5+7 +repage png:-) null: 2>&1 || true)
  [ "${diff%% *}" != 0 ]
}

# "yes" once the window's title matches, "no" at an error window or after $3 tenths.
wait_title_or_error() {
  for _ in $(seq "$3"); do
    xdotool getwindowname "$1" 2>/dev/null | grep -Eq "$2" && { echo yes; return; }
    no_error_window || { echo no; return; }
    sleep 0.1
  done
  echo no
}
