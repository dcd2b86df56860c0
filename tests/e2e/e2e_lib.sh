# Helpers of the end-to-end run: the desktop (X server, window manager, sound server), window
# lookup, input and screenshot checks. Everything started here is stopped on exit.
pids=()
step() { echo "--- $*"; }
fail() { echo "FAIL: $*" >&2; [ -n "${out:-}" ] && shoot "$out/failure.png" || true; exit 1; }

cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${XDG_RUNTIME_DIR:-}" ] && pulseaudio --kill 2>/dev/null || true
}
trap cleanup EXIT

# A session bus of its own, stopped on exit with the rest.
start_session_bus() {
  dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$out/bus.txt"
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$out/bus.txt")
  export DBUS_SESSION_BUS_ADDRESS
  pids+=("$(sed -n 2p "$out/bus.txt")")
}

# A sound server in $XDG_RUNTIME_DIR whose only output is silent (its monitor: silent.monitor).
start_sound_server() {
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=silent" --load=module-always-sink >"$1/pulse.log" 2>&1
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
}

# weston's headless back-end drawing with pixman, so that its output can be read back, in the
# array weston_options: weston 10 (Debian 12) names its back-ends by file and its renderer by a
# flag, later releases both by a short name.
weston_pixman_options() {
  if [ "$(weston --version | sed -n 's/^weston \([0-9]*\).*/\1/p')" -lt 12 ]; then
    weston_options=(--backend=headless-backend.so --use-pixman)
  else
    weston_options=(--backend=headless --renderer=pixman)
  fi
}

start_desktop() {
  local dir=$1 n
  for n in $(seq 90 120); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
  export DISPLAY=":$n"
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -noreset -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >"$dir/openbox.log" 2>&1 &
  pids+=($!)
  export XDG_RUNTIME_DIR="$dir/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  start_sound_server "$dir"
  export QT_QPA_PLATFORM=xcb
  sleep 0.5
}

# Waits for a visible window whose title matches a regular expression; prints its id. The
# second argument, if any, is how many tenths of a second to wait (100 unless told).
wait_window() {
  local id
  for _ in $(seq "${2:-100}"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no window named $1"
}

# The splash window has no title: the visible window of the player that is 568 x 375.
wait_splash() {
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --class gorble-player 2>/dev/null); do
      [ "$(client_size "$id")" = "568 375" ] && { echo "$id"; return; }
    done
    sleep 0.05
  done
  fail "no splash window"
}

client_size() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}'; }
client_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}'
}

expect_client_size() {
  [ "$(client_size "$1")" = "$2 $3" ] || fail "window $1 is $(client_size "$1"), not $2 $3"
}

wait_client_size() {
  for _ in $(seq 100); do
    [ "$(client_size "$1")" = "$2 $3" ] && return
    sleep 0.05
  done
  fail "window $1 is $(client_size "$1"), not $2 $3"
}

# Waits for window $1's title to match $2, for $3 tenths of a second (100 unless told).
wait_title() {
  for _ in $(seq "${3:-100}"); do
    xdotool getwindowname "$1" 2>/dev/null | grep -Eq "$2" && return
    sleep 0.1
  done
  fail "window title is '$(xdotool getwindowname "$1")', expected $2"
}

wait_gone() {
  local deadline=$(( $(date +%s) + $2 ))
  while [ "$(date +%s)" -le "$deadline" ]; do
    xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable" || return 0
    sleep 0.1
  done
  fail "window $1 is still shown"
}

# The first window lies above the second in the stacking order of the root's children.
expect_above() {
  local stack w i=0 pa=-1 pb=-1
  stack=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  for w in $stack; do
    [ $((w)) -eq $(($1)) ] && pa=$i
    [ $((w)) -eq $(($2)) ] && pb=$i
    i=$((i + 1))
  done
  [ "$pa" -gt "$pb" ] || fail "window $1 is not above window $2 (stacking: $stack)"
}

click_client() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.2
}

type_into() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  sleep 0.3
  xdotool type --delay 5 "$2"
  xdotool key Return
  sleep 0.5
}

close_window() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool key --clearmodifiers alt+F4
}

# Closes a window that may be shown again at once: when a file fails, the player shows its one
# error window twice in a row (its own error, then the fallback's), the same X window, and the
# fallback opens so fast that the window may be back before it is seen gone. The second showing
# is told from the first by its contents. $2 is where the shots go; $3 how many tenths of a
# second to wait (50 unless told). The close is pressed again every second while the window
# stands as it was: on a busy machine the window manager may not have given it the focus yet
# when Alt+F4 came, which then went to another window, as a user's would.
close_shown_window() {
  local first="$2-1.png" again="$2-again.png" tries=0 differ
  sleep 0.5 # painted
  shoot_client "$1" "$first"
  close_window "$1"
  for _ in $(seq "${3:-50}"); do
    xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable" || return 0
    shoot_client "$1" "$again"
    differ=$(compare -metric AE "$first" "$again" null: 2>&1 || true)
    [ "${differ%% *}" != 0 ] && return 0
    tries=$((tries + 1))
    [ $((tries % 10)) -eq 0 ] && close_window "$1"
    sleep 0.1
  done
  fail "window $1 is still shown as it was"
}

wait_exit() {
  for _ in $(seq $(( $2 * 10 ))); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1" && return 0
      fail "player exited with status $?"
    fi
    sleep 0.1
  done
  fail "player still running"
}

shoot() { import -window root "$1"; }

# A screenshot of a window's client area alone.
shoot_client() {
  read -r x y <<<"$(client_origin "$1")"
  read -r w h <<<"$(client_size "$1")"
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
}

expect_region_changed() {
  local geom="${5}x${6}+${3}+${4}" diff
  diff=$(compare -metric AE <(convert "$1" -crop "$geom" +repage png:-) \
                            <(convert "$2" -crop "$geom" +repage png:-) null: 2>&1 || true)
  [ "${diff%% *}" != "0" ] || fail "region $geom did not change between $1 and $2"
}

# The progress fill colour RGB(32, 111, 255) covers some of the bar.
expect_blue_fill() {
  local n
  n=$(convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -fill white +opaque "rgb(32,111,255)" \
      -fill black -opaque "rgb(32,111,255)" -format "%[fx:round(w*h*(1-mean))]" info:)
  [ "$n" -gt 0 ] || fail "no progress fill in $1"
}

# At least <count> pixels of the region are pure-ish green at level <level> or above.
expect_bright_green() {
  local n
  n=$(convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -channel G -separate \
      -threshold "$(( $6 * 100 / 255 ))%" -format "%[fx:round(w*h*mean)]" info:)
  [ "$n" -ge "$7" ] || fail "only $n bright green pixels in $1, expected $7 or more"
}
