#!/usr/bin/env bash
# e2e_turned_movies.sh <player executable> <gorble-turn-movie> <output folder>
# Movies as phones and camcorders write them, in the built player under Xvfb with openbox: H.264,
# HEVC and 10-bit HEVC QuickTime movies whose picture track's matrix turns or mirrors them, and
# one of wide pixels. The first comes on the command line, the others through MPRIS2's OpenUri;
# each shows in a window of its turned, display-aspect size, titled with its name, the picture
# the way up the file says (read back from the X server), and its length stays the movie's.
set -euo pipefail
player=$1
turn_movie=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
source "$here/e2e_turned_lib.sh"

rm -rf "$out" && mkdir -p "$out"
start_desktop "$out"
start_session_bus

step "ffmpeg writes the movies; the matrices go into their track headers"
for movie in "${movies[@]}"; do
  IFS='|' read -r name codec size matrix filters _ _ <<<"$movie"
  make_movie "$out/$name" "$codec" "$size" "$matrix" "$filters"
done

# nearest <hex>: the name of the colour of the four that the pixel is nearest to.
nearest() {
  local r=$((16#${1:0:2})) g=$((16#${1:2:2})) b=$((16#${1:4:2})) i d best=999999 pick
  local names=(yellow green red black) cr=(255 0 255 0) cg=(255 255 0 0)
  for i in 0 1 2 3; do
    d=$(((r - cr[i]) ** 2 + (g - cg[i]) ** 2 + b ** 2))
    [ "$d" -lt "$best" ] && { best=$d; pick=${names[$i]}; }
  done
  echo "$pick"
}

# picture_is <shot> <width> <height> <orientation>: each colour in the middle of its quarter;
# prints what it saw, and fails (status 1) at the first that is not there.
picture_is() {
  local shot=$1 w=$2 h=$3 i col row x y hex seen
  read -r -a where <<<"$(quarters "$4")"
  for i in 0 1 2; do
    col=${where[$i]%,*}
    row=${where[$i]#*,}
    x=$((w * (1 + 2 * col) / 4))
    y=$((h * (1 + 2 * row) / 4))
    hex=$(convert "$shot" -format "%[hex:p{$x,$y}]" info:)
    seen=$(nearest "${hex:0:6}")
    echo "  at $x,$y: $seen (#${hex:0:6}), ${colour_names[$i]} expected"
    [ "$seen" = "${colour_names[$i]}" ] || return 1
  done
}

# check_picture <window> <shot> <w> <h> <orientation>: the window is read back until it shows
# the picture the orientation gives, for 10 s: the pictures come as fast as the machine decodes
# them. The last reading is what the run prints.
check_picture() {
  local report
  for _ in $(seq 20); do
    shoot_client "$1" "$2"
    report=$(picture_is "$2" "$3" "$4" "$5") && { echo "$report"; return 0; }
    sleep 0.5
  done
  echo "$report"
  fail "$2 is not shown $5"
}

open_uri() {
  gdbus call --session --dest org.mpris.MediaPlayer2.gorble --object-path /org/mpris/MediaPlayer2 \
    --method org.mpris.MediaPlayer2.Player.OpenUri "file://$1" >/dev/null
}

status_is() {
  for _ in $(seq 300); do
    [ "$(playerctl -p gorble status 2>/dev/null || true)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the player is not $1: $(cat "$out/player.log")"
}

first=1
for movie in "${movies[@]}"; do
  IFS='|' read -r name _ _ _ _ orientation shown <<<"$movie"
  step "$name: shown $orientation in a window of $shown"
  if [ "$first" = 1 ]; then
    "$player" "$out/$name" >"$out/player.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    splash=$(wait_splash)
    wait_gone "$splash" 6
    first=0
  else
    open_uri "$out/$name"
  fi
  window=$(wait_window "^${name//./\\.}\$")
  status_is Playing
  read -r w h <<<"$(client_size "$window")"
  [ "${w}x${h}" = "$shown" ] || fail "the window of $name is ${w}x${h}, not $shown"
  check_picture "$window" "$out/${name%.mov}.png" "$w" "$h" "$orientation"
  length=$(playerctl -p gorble metadata --format '{{mpris:length}}')
  echo "  length over MPRIS2: $length us"
  [ "$length" -ge 7800000 ] && [ "$length" -le 8200000 ] || fail "the length of $name is $length"
done

step "a seek keeps the picture turned"
playerctl -p gorble position 5
sleep 0.6
pos=$(playerctl -p gorble position)
awk -v p="$pos" 'BEGIN { exit !(p >= 5) }' || fail "the seek went to $pos"
check_picture "$window" "$out/after-seek.png" "$w" "$h" "$orientation"

step "Quit: the player ends with status 0"
gdbus call --session --dest org.mpris.MediaPlayer2.gorble --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Quit >/dev/null
wait_exit "$pid" 10
echo "e2e turned movies: all steps passed"
