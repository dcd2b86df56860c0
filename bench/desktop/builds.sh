#!/usr/bin/env bash
# builds.sh [-n rounds] <gorble-player> <gorble-player>...
# Two or more builds of the player side by side, in turns, in one run: the first executable
# given is "before", and every other one is held against it. bench/build_commit.sh builds a
# commit's player to compare with:
#   bash bench/desktop/builds.sh $(bash bench/build_commit.sh badaa8a) build/gorble-player
# Each build runs on the same desktop (Xvfb + openbox + PulseAudio's null sink, a private
# session bus), with a fresh HOME, the builds taking turns, in the opposite order every other
# round (3 rounds unless told). What a round takes of each build:
# - start-up: exec to the first window that the window manager takes on (as startup.sh), 3 times,
#   the builds taking turns start by start;
# - memory at rest: the player started with nothing open, from 2 s after its splash, over 6 s;
# - open latency: a WAV, an MP3, a MIDI song and an AVI (720p MPEG-4), each twice, from Return
#   in the file chooser to the file's name in the caption (as open_latency.sh);
# - 20 s of playing a WAV, an MP3 and a 720p H.264 movie with AAC sound (as play_cost.sh and
#   movies.sh): the CPU of the player and of every process it started, from Play to 20 s later
#   (each one's utime + stime and the times of its children that have ended and been waited
#   for, from /proc), and the memory over the same 20 s.
# The player's children are found through /proc, whatever their executable: a build whose
# decoder runs beside it (in its build tree or in lib/gorble-player/) needs nothing more.
# Memory is taken of the player and of its children (the decoder and any other) apart, and
# summed: peak resident (VmHWM, set back with clear_refs at the start of each measure: a play's
# peak takes in the open before it, in a player that has opened nothing else), steady resident
# and proportional (PSS as tree_memory.py counts it: a page that the player and its decoder both
# map counts half to each, and nothing for the other processes of the machine) as the median of
# a sample a second from the fifth on, and the largest PSS sampled. A child that comes and goes
# between two samples is not in the memory figures (its CPU is, through its parent). Prints one
# table: the measures in rows, for each build the median with the lowest and highest run, and
# the change against the first build in %.
# Passes or fails nothing; about 2 minutes a round for each build. BUILDS_PLAY_SECONDS=<s> plays
# for that long instead of 20 s (a quick look that the run works).
set -euo pipefail
rounds=3
play_s=${BUILDS_PLAY_SECONDS:-20}
if [ "${1:-}" = "-n" ]; then rounds=$2; shift 2; fi
[ $# -ge 2 ] || { echo "usage: $0 [-n rounds] <gorble-player> <gorble-player>..." >&2; exit 2; }
players=()
for p in "$@"; do players+=("$(realpath "$p")"); done
for tool in "${players[@]}" ffmpeg sox python3 xdotool xprop openbox Xvfb pulseaudio dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bench/desktop/setup.sh)" >&2; exit 2; }
done
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/desktop/desktop_lib.sh
source "$here/desktop_lib.sh"

# --- the files --------------------------------------------------------------------------------
make_files() {
  sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 20 sine 440 vol 0.3
  ffmpeg -loglevel error -nostdin -i "$work/tone.wav" -codec:a libmp3lame -b:a 128k "$work/tone.mp3"
  ffmpeg -loglevel error -nostdin -f lavfi -i testsrc=d=5:s=1280x720:r=25 -f lavfi -i sine=d=5 \
    -c:v mpeg4 -q:v 4 -c:a pcm_s16le "$work/clip.avi"
  ffmpeg -loglevel error -nostdin -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=20" \
    -f lavfi -i "sine=frequency=440:duration=20" -c:a aac -b:a 128k -c:v libx264 \
    -preset veryfast -b:v 4M -pix_fmt yuv420p "$work/movie.mov"
  # Twelve notes of half a second on a piano, format 0, 96 ticks a quarter note.
  python3 - "$work/song.mid" <<'PY'
import struct, sys
events = b"\x00\xc0\x00"
for note in range(60, 72):
    events += bytes([0x00, 0x90, note, 0x64, 0x60, 0x80, note, 0x40])
events += b"\x00\xff\x2f\x00"
open(sys.argv[1], "wb").write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk"
                              + struct.pack(">I", len(events)) + events)
PY
}

# --- measuring --------------------------------------------------------------------------------
# CPU seconds of the tree of $1, "<all> <its own>": all is each process's own time and that of
# its children that have ended and been waited for (fields 14 to 17 of stat), its own that of
# the process $1 alone, read in the same pass.
tree_cpu_all() {
  local p
  for p in $(tree "$1"); do
    sed "s/^.*) /$p /" "/proc/$p/stat" 2>/dev/null || true
  done | awk -v hz="$hz" -v root="$1" '{ t += $13 + $14 + $15 + $16 }
    $1 == root { own = $13 + $14 } END { printf "%.3f %.3f", t / hz, own / hz }'
}

# Sets the peak resident set of every process of the tree of $1 back to its present size.
reset_peaks() {
  local p
  for p in $(tree "$1"); do echo 5 >"/proc/$p/clear_refs" 2>/dev/null || true; done
}

# Appends one sample of the tree of $1 to the file $2: "<sample> <role> <pid> <RSS> <PSS> <HWM>"
# in KiB (tree_memory.py), the role "player" or "child"; $3 is the sample's number.
sample_tree() {
  python3 "$here/tree_memory.py" "$1" | sed "s/^/$3 /" >>"$2" || true
}

# Reads the samples of one measure ($1) into the lists of build $2 for the measure named $3:
# the peak resident (the last HWM of each process, summed), the steady resident and PSS (median
# of the sums of the samples from the fifth on) and the largest PSS, of the player, of its
# children and of both.
memory_of() {
  local file=$1 n=$2 name=$3 who what value
  for who in player child all; do
    awk -v who="$who" '
      function med(list, count,   i, j, t) {
        for (i = 2; i <= count; i++) for (j = i; j > 1 && list[j - 1] > list[j]; j--) {
          t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
        return count % 2 ? list[(count + 1) / 2] : (list[count / 2] + list[count / 2 + 1]) / 2
      }
      who == "all" || $2 == who {
        rss[$1] += $4; pss[$1] += $5; hwm[$3] = $6; if ($1 > last) last = $1; seen[$1] = 1
      }
      END {
        for (p in hwm) peak += hwm[p]
        for (s = 1; s <= last; s++) {
          if (!(s in seen)) { rss[s] = 0; pss[s] = 0 }
          if (pss[s] > ppeak) ppeak = pss[s]
          if (s >= 5) { r[++k] = rss[s]; q[k] = pss[s] }
        }
        if (!k) for (s = 1; s <= last; s++) { r[++k] = rss[s]; q[k] = pss[s] }
        printf "%.1f %.1f %.1f %.1f\n", peak / 1024, med(r, k) / 1024, med(q, k) / 1024,
          ppeak / 1024
      }' "$file" >"$work/memory"
    read -r -a value <"$work/memory"
    for what in 0 1 2 3; do
      record "$n" "$name|$who|$what" "${value[what]}"
    done
  done
}

# record <build> <measure> <figure>: the figures of each measure, one list per build.
declare -A figures=() seen_measure=()
measures=()
record() {
  [ -n "${seen_measure["$2"]+set}" ] || { measures+=("$2"); seen_measure["$2"]=1; }
  figures["$2|$1"]+="$3 "
}

# --- one build's round ------------------------------------------------------------------------
player_home() { home=$work/home-$RANDOM$RANDOM; mkdir -p "$home"; }

open_measured() {
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  open_file "$main" "$1"
}

# Samples the tree of the player once a second for $1 seconds into $2.
sample_over() {
  local s t0
  t0=$(now)
  : >"$2"
  for s in $(seq "$1"); do
    sample_tree "$player_pid" "$2" "$s"
    sleep "$(calc "$t0 + $s - $(now)" 3 | sed 's/^-.*/0/')"
  done
}

# Opens $1 in a fresh player and measures $play_s seconds of playing it, its CPU and memory.
play_measured() {
  local n=$1 file=$2 kind=${2##*.} c0 c1 o0 o1
  [ "$kind" = mov ] && kind="720p H.264 movie"
  HOME=$home start_player
  reset_peaks "$player_pid"
  open_measured "$work/$file" >/dev/null
  sleep 1
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  read -r c0 o0 <<<"$(tree_cpu_all "$player_pid")"
  xdotool mousemove --window "$main" $((8 + 14)) 34 click 1
  sample_over $((play_s - 1)) "$work/samples"
  sleep 0.7
  read -r c1 o1 <<<"$(tree_cpu_all "$player_pid")"
  record "$n" "$play_s s playing $kind, CPU s, player and children" "$(calc "$c1 - $c0" 2)"
  record "$n" "$play_s s playing $kind, CPU s, the player itself" "$(calc "$o1 - $o0" 2)"
  record "$n" "$play_s s playing $kind, CPU s, its children" "$(calc "$c1 - $c0 - ($o1 - $o0)" 2)"
  memory_of "$work/samples" "$n" "playing $kind"
  stop_player
  sleep 0.5
}

# Three starts of each build, the builds taking turns start by start, as startup.sh does: the
# load of a shared machine changes from one minute to the next.
startup_round() {
  local i n
  for i in 1 2 3; do
    for n in "$@"; do
      player_home
      record "$n" "start-up to the first window, ms" \
        "$(HOME=$home startup_once "${players[n]}")"
      sleep 0.3
    done
  done
}

build_round() {
  local n=$1 i file ms
  player=${players[n]}
  player_home
  HOME=$home start_player
  sleep 2
  reset_peaks "$player_pid"
  sample_over 6 "$work/samples"
  memory_of "$work/samples" "$n" "at rest, nothing open"
  for i in 1 2; do
    for file in tone.wav tone.mp3 song.mid clip.avi; do
      ms=$(open_measured "$work/$file")
      record "$n" "open ${file##*.}, Return to caption, ms" "$ms"
    done
  done
  kill -0 "$player_pid" 2>/dev/null || echo "build $n: the player ended before its round" >&2
  stop_player
  sleep 0.5
  for file in tone.wav tone.mp3 movie.mov; do play_measured "$n" "$file"; done
}

# --- the run ----------------------------------------------------------------------------------
start_desktop 1920x1200
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus.txt"
pids+=("$(sed -n 2p "$work/bus.txt")")
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/bus.txt")
export DBUS_SESSION_BUS_ADDRESS
echo "writing the files..." >&2
make_files
order=("${!players[@]}")
for round in $(seq "$rounds"); do
  echo "round $round: start-up" >&2
  startup_round "${order[@]}"
  for n in "${order[@]}"; do
    echo "round $round: build $n, ${players[n]}" >&2
    build_round "$n"
  done
  # shellcheck disable=SC2207
  order=($(printf '%s\n' "${order[@]}" | tac))
done

# --- the table --------------------------------------------------------------------------------
# The median of a list of figures with its lowest and highest: "12.3 (11.9-13.0)".
numbers() { tr ' ' '\n' | awk '/^[0-9.]+$/'; }
median_of() {
  local runs_
  mapfile -t runs_ < <(echo "$1" | numbers)
  if [ ${#runs_[@]} -gt 0 ]; then med runs_; else echo "-"; fi
}
# A run that gave no figure (an open that failed) is counted after them: "41 (35-47), 1 failed".
cell() {
  local m failed
  m=$(median_of "$1")
  failed=$(echo "$1" | tr ' ' '\n' | awk 'NF && !/^[0-9.]+$/' | wc -l)
  echo "$1" | numbers | sort -g | awk -v m="$m" -v failed="$failed" '
    { v[NR] = $1 } END { if (!NR) printf "-"; else if (NR == 1) printf "%s", m;
      else printf "%s (%s-%s)", m, v[1], v[NR]
      if (failed) printf ", %d failed", failed; print "" }'
}
change() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && a > 0)
    printf "%+.1f %%", 100 * (b - a) / a; else print "-" }'
}
kinds=("peak RSS" "steady RSS" "steady PSS" "peak PSS")
label_of() {
  local m=$1 name who what
  case $m in
    *"|"*"|"*)
      IFS='|' read -r name who what <<<"$m"
      case $who in player) who="the player" ;; child) who="its children" ;; all) who="both" ;; esac
      echo "memory $name, $who, ${kinds[what]} MiB" ;;
    *) echo "$m" ;;
  esac
}

echo
echo "builds: Xvfb $DISPLAY + openbox + PulseAudio null sink + session bus, $(nproc) cores" \
  "($(taskset -pc $$ 2>/dev/null | sed 's/.*: //')), $rounds rounds; medians (lowest-highest)"
for n in "${!players[@]}"; do
  dir=$(dirname "${players[n]}")
  rev=$(git -C "$dir" rev-parse --short HEAD 2>/dev/null || echo "?")
  echo "  $n: ${players[n]} (its checkout at $rev)"
done
line="| measure |"
rule="|---|"
for n in "${!players[@]}"; do line+=" $n |"; rule+="---|"; done
for n in "${!players[@]}"; do
  [ "$n" -gt 0 ] || continue
  line+=" $n against 0 |"; rule+="---|"
done
echo "$line"
echo "$rule"
for m in "${measures[@]}"; do
  line="| $(label_of "$m") |"
  medians=()
  for n in "${!players[@]}"; do
    line+=" $(cell "${figures["$m|$n"]:-}") |"
    medians+=("$(median_of "${figures["$m|$n"]:-}")")
  done
  for n in "${!players[@]}"; do
    [ "$n" -gt 0 ] || continue
    line+=" $(change "${medians[0]}" "${medians[n]}") |"
  done
  echo "$line"
done
