#!/usr/bin/env bash
# e2e_wayland_turned.sh <player executable> <gorble-turn-movie> <output folder>
# The turned movies of e2e_turned_movies.sh in a Wayland session without XWayland (weston's
# headless compositor drawing with pixman, read back with weston-screenshooter): the Wayland
# sink's own window shows each picture the way up its file says, at its turned, display-aspect
# size. Skipped (77) where weston is not installed.
set -euo pipefail
player=$1
turn_movie=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
source "$here/e2e_turned_lib.sh"

command -v weston >/dev/null || { echo "weston is not installed: skipped"; exit 77; }
command -v weston-screenshooter >/dev/null || { echo "no weston-screenshooter: skipped"; exit 77; }
rm -rf "$out" && mkdir -p "$out"
unset DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE WAYLAND_DISPLAY

step "weston without XWayland, a sound server and a session bus"
export XDG_RUNTIME_DIR="$out/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
weston_pixman_options
weston "${weston_options[@]}" --debug --width=1024 --height=768 --socket=wayland-gorble --idle-time=0 \
  >"$out/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/wayland-gorble" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/wayland-gorble" ] || fail "weston did not start: $(cat "$out/weston.log")"
export WAYLAND_DISPLAY=wayland-gorble
start_sound_server "$out"
start_session_bus

step "ffmpeg writes the movies; the matrices go into their track headers"
for movie in "${movies[@]}"; do
  IFS='|' read -r name codec size matrix filters _ _ <<<"$movie"
  make_movie "$out/$name" "$codec" "$size" "$matrix" "$filters"
done

shot() {
  rm -f "$out"/shots/wayland-screenshot-*.png
  mkdir -p "$out/shots"
  (cd "$out/shots" && weston-screenshooter) || fail "weston-screenshooter failed"
  mv "$out"/shots/wayland-screenshot-*.png "$1"
}
# box <shot> <colour>: "<count> <w> <h> <x> <y>", the pixels near the colour and their box.
box() {
  convert "$1" -fuzz 10% -fill black +opaque "$2" -fill white -opaque "$2" \
    -format "%[fx:round(mean*w*h)] %@" info: | sed 's/[x+]/ /g'
}
status_is() {
  for _ in $(seq 300); do
    [ "$(playerctl -p gorble status 2>/dev/null || true)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the player is not $1: $(cat "$out/player.log")"
}

# shot_is <shot> <shown size> <orientation>: each colour fills one quarter of the picture
# (half its width, half its height), in the quarter the orientation puts it; prints what it saw,
# and fails (status 1) at the first colour that is not so.
shot_is() {
  local shot=$1 w=${2%x*} h=${2#*x} i count bw bh bx by col row x0 y0
  read -r -a where <<<"$(quarters "$3")"
  for i in 0 1 2; do
    read -r count bw bh bx by <<<"$(box "$shot" "${colours[$i]}")"
    echo "  ${colour_names[$i]}: $count pixels within ${bw}x${bh}+${bx}+${by}"
    [ "$count" -gt $((w * h / 5)) ] \
      || { echo "${colour_names[$i]} does not show in $shot"; return 1; }
    [ $((bw - w / 2)) -ge -3 ] && [ $((bw - w / 2)) -le 3 ] && [ $((bh - h / 2)) -ge -3 ] \
      && [ $((bh - h / 2)) -le 3 ] \
      || { echo "${colour_names[$i]} fills ${bw}x${bh}: not shown at $2"; return 1; }
    col=${where[$i]%,*}
    row=${where[$i]#*,}
    # Where the picture lies, from this colour's quarter; every colour must agree on it.
    if [ "$i" = 0 ]; then
      x0=$((bx - col * w / 2))
      y0=$((by - row * h / 2))
    else
      [ $((bx - col * w / 2 - x0)) -ge -3 ] && [ $((bx - col * w / 2 - x0)) -le 3 ] \
        && [ $((by - row * h / 2 - y0)) -ge -3 ] && [ $((by - row * h / 2 - y0)) -le 3 ] \
        || { echo "${colour_names[$i]} is not where $3 puts it in $shot"; return 1; }
    fi
  done
}

# check_shot <shot> <shown size> <orientation>: the output is read back until it shows the
# picture so, for 10 s: the pictures come as fast as the machine decodes them.
check_shot() {
  local report
  for _ in $(seq 20); do
    shot "$1"
    report=$(shot_is "$@") && { echo "$report"; return 0; }
    sleep 0.5
  done
  echo "$report"
  fail "$1 is not shown $3 at $2"
}

first=1
for movie in "${movies[@]}"; do
  IFS='|' read -r name _ _ _ _ orientation shown <<<"$movie"
  step "$name: shown $orientation at $shown"
  if [ "$first" = 1 ]; then
    "$player" -platform wayland "$out/$name" >"$out/player.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    status_is Playing
    sleep 4 # the splash lies above everything for its first 2.5 s
    first=0
  else
    gdbus call --session --dest org.mpris.MediaPlayer2.gorble \
      --object-path /org/mpris/MediaPlayer2 --method org.mpris.MediaPlayer2.Player.OpenUri \
      "file://$out/$name" >/dev/null
    sleep 0.3
    status_is Playing
  fi
  check_shot "$out/${name%.mov}.png" "$shown" "$orientation"
done
grep -q "libgstwaylandsink" "/proc/$pid/maps" || fail "the pictures do not go to the Wayland sink"

step "Quit: the player ends with status 0"
gdbus call --session --dest org.mpris.MediaPlayer2.gorble --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Quit >/dev/null
wait_exit "$pid" 10
echo "e2e wayland turned movies: all steps passed"
