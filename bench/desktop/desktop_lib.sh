# desktop_lib.sh: what the desktop benchmarks share, sourced by bench_desktop.sh, play_cost.sh
# and startup.sh: a scratch folder ($work) removed at exit with the processes in $pids, the desktop
# (Xvfb, openbox, PulseAudio's null sink), the measures from /proc, the driving of the player
# ($player) with xdotool and the runs of the peers.
work=$(mktemp -d /tmp/bench-desktop.XXXXXX)
hz=$(getconf CLK_TCK)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${XDG_RUNTIME_DIR:-}" ] && pulseaudio --kill 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- the desktop ------------------------------------------------------------------------------
# start_desktop [WIDTHxHEIGHT]: the screen is 1024 x 768 unless told.
start_desktop() {
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${1:-1024x768}x24" 3>"$work/display" \
    2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$work/display")"
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=silent" --load=module-always-sink \
    >"$work/pulse.log" 2>&1
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  export QT_QPA_PLATFORM=xcb
  sleep 0.5
}

# --- measuring --------------------------------------------------------------------------------
now() { echo "$EPOCHREALTIME"; }
cpu_seconds() { awk -v hz="$hz" '{ printf "%.3f", ($14 + $15) / hz }' "/proc/$1/stat"; }
peak_rss_mib() { awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
calc() { awk "BEGIN { printf \"%.${2:-3}f\", $1 }"; }
# The median of the numbers among its words (a failed open reads "failed").
median() {
  tr ' ' '\n' | grep -E '^[0-9.]+$' | sort -g |
    awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : "-") }'
}
# med <array name>: the median of its numbers ("-" when it has none); of an even count, the
# mean of the middle two (two rounds: their mean), with the decimals of the figures.
med() {
  local -n list=$1
  printf '%s\n' "${list[@]}" | grep -E '^[0-9.]+$' | sort -g | awk '{ v[NR] = $1 } END {
    if (!NR) { print "-"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    d = index(v[1], ".") ? length(v[1]) - index(v[1], ".") : 0
    printf "%.*f\n", d, m }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }

# The process tree of $1: the process and its descendants.
tree() {
  local p
  echo "$1"
  for p in $(cat /proc/"$1"/task/*/children 2>/dev/null); do tree "$p"; done
}
# CPU seconds of the tree (utime + stime, the fields after the command's name).
tree_cpu() {
  local p total=0
  for p in $(tree "$1"); do
    total=$(awk -v t="$total" -v hz="$hz" '{ sub(/^.*\) /, ""); printf "%.3f", t + ($12 + $13) / hz }' \
      "/proc/$p/stat" 2>/dev/null || echo "$total")
  done
  echo "$total"
}
# Peak resident memory of the tree, MiB (the sum of each process's peak).
tree_hwm() {
  local p files=()
  for p in $(tree "$1"); do files+=("/proc/$p/status"); done
  awk '/VmHWM/ { k += $2 } END { printf "%.1f", k / 1024 }' "${files[@]}" 2>/dev/null
}

# Starts a command in the background that writes each line of its output, with the time it
# arrived, to the file $1; spy_pid is the command's process.
spy() {
  local file=$1
  shift
  stdbuf -oL "$@" > >(while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done >"$file") 2>&1 &
  spy_pid=$!
}
stop_spy() { kill "$spy_pid" 2>/dev/null || true; wait "$spy_pid" 2>/dev/null || true; }

# CPU share of one core of process $1 over $2 seconds, in percent.
share_over() {
  local c0 c1 t0 t1
  c0=$(cpu_seconds "$1"); t0=$(now)
  sleep "$2"
  c1=$(cpu_seconds "$1"); t1=$(now)
  calc "100 * ($c1 - $c0) / ($t1 - $t0)" 2
}

# The time of the first change of the client list after $2 that adds a window.
first_new_client() {
  awk -v t0="$2" '{ n = gsub(/0x/, "0x") } $1 > t0 && n > prev { print $1; exit } { prev = n }' "$1"
}

# Milliseconds from exec to the first window that the window manager takes on
# (_NET_CLIENT_LIST). The program's standard error goes to $work/startup.err.
startup_once() {
  local t0 t1="" pid
  spy "$work/clients" xprop -spy -root _NET_CLIENT_LIST
  sleep 0.3
  t0=$(now)
  echo "$t0" >"$work/startup.t0"
  "$@" >/dev/null 2>"$work/startup.err" &
  pid=$!
  for _ in $(seq 400); do
    t1=$(first_new_client "$work/clients" "$t0")
    [ -n "$t1" ] && break
    sleep 0.01
  done
  # A caller that reads the program's marks lets it run on to its first paint.
  if [ -n "${startup_hold_until:-}" ]; then
    for _ in $(seq 200); do
      grep -q "$startup_hold_until" "$work/startup.err" && break
      sleep 0.01
    done
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
  stop_spy
  [ -n "$t1" ] && calc "1000 * ($t1 - $t0)" 0 || echo "failed"
}

startup_median() {
  local runs=() i
  for i in 1 2 3 4 5 6 7; do runs+=("$(startup_once "$@")"); sleep 0.2; done
  echo "${runs[*]}" | median
}

# --- driving the player -----------------------------------------------------------------------
wait_window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.05
  done
  echo "no window named $1" >&2; exit 1
}

wait_splash_gone() {
  for _ in $(seq 200); do
    [ "$(xdotool search --onlyvisible --class gorble-player 2>/dev/null | wc -l)" -le 1 ] && return
    sleep 0.1
  done
}

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }

# Picks a file in the chooser; prints the milliseconds from Return to the new caption.
open_file() {
  local main=$1 file=$2 chooser t0 t1
  click "$main" $((8 + 28 * 4 + 14)) 34
  chooser=$(wait_window "^Bazzo Gorble's - Select A File\$")
  xdotool windowactivate --sync "$chooser" 2>/dev/null || true
  sleep 0.3
  xdotool type --delay 5 "$file"
  spy "$work/caption" xprop -spy -id "$main" WM_NAME
  sleep 0.3
  t0=$(now)
  xdotool key Return
  local name i
  name=$(basename "$file")
  for i in $(seq 5000); do
    grep -q "$name" "$work/caption" && break
    # A failed open shows the error window (and then opens the fallback sound).
    if [ $((i % 100)) -eq 0 ] && xdotool search --onlyvisible --name '^Error!$' >/dev/null 2>&1
    then
      break
    fi
    sleep 0.002
  done
  t1=$(grep "$name" "$work/caption" | head -n1 | cut -d' ' -f1)
  stop_spy
  if [ -z "$t1" ]; then
    dismiss_errors
    echo "failed"
    return
  fi
  sleep 0.3
  calc "1000 * ($t1 - $t0)" 0
}

dismiss_errors() {
  local id
  for _ in 1 2 3 4 5 6; do
    id=$(xdotool search --onlyvisible --name '^Error!$' 2>/dev/null | head -n 1) || true
    if [ -n "$id" ]; then
      xdotool windowactivate --sync "$id" 2>/dev/null || true
      xdotool key Return
    fi
    sleep 1
  done
}

start_player() {
  "$player" >"$work/player.log" 2>&1 &
  player_pid=$!
  pids+=("$player_pid")
  main=$(wait_window "^Bazzo Gorble's Media Player\$")
  wait_splash_gone
  sleep 0.5
}

stop_player() { kill "$player_pid" 2>/dev/null || true; wait "$player_pid" 2>/dev/null || true; }

# Plays the open file from the play button; "CPU seconds over 20 s, peak RSS MiB".
play_20s() {
  local c0 c1
  c0=$(cpu_seconds "$player_pid")
  click "$main" $((8 + 14)) 34
  sleep 19.7
  c1=$(cpu_seconds "$player_pid")
  echo "$(calc "$c1 - $c0" 2) $(peak_rss_mib "$player_pid")"
}

# --- peers ------------------------------------------------------------------------------------
# A peer plays the whole file; "CPU seconds of the whole process, peak RSS MiB".
peer_run() {
  /usr/bin/time -o "$work/time" -f "%U %S %M" "$@" >/dev/null 2>&1 </dev/null || true
  awk '{ printf "%.2f %.1f\n", $1 + $2, $3 / 1024 }' "$work/time"
}

# gst-launch's preroll: PAUSED asked to PREROLLED reported, in milliseconds.
gst_preroll() {
  spy "$work/gst.log" gst-launch-1.0 playbin "uri=file://$1"
  for _ in $(seq 500); do grep -q "PREROLLED" "$work/gst.log" && break; sleep 0.01; done
  stop_spy
  awk '/Setting pipeline to PAUSED/ { a = $1 } /PREROLLED/ { b = $1 }
       END { printf "%.0f", 1000 * (b - a) }' "$work/gst.log"
}

