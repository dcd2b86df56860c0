#!/usr/bin/env bash
# e2e_desktop.sh <player executable> <output folder>
# The player on a desktop with a window manager (openbox): where its frames land, the icon name
# that taskbars show, which windows have a taskbar button, which caption buttons the window
# manager offers, and error texts whole in their box. Screenshots stay in the output folder.
set -euo pipefail
player=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
source "$here/e2e_desktop_lib.sh"

rm -rf "$out" && mkdir -p "$out"
start_desktop "$out"
sox -n -r 44100 -c 2 -b 16 "$out/gone.wav" synth 1 sine 440 vol 0.3
tool=36  # _MOTIF_WM_HINTS functions: move and close, nothing else
caption=10  # decorations: border and caption bar

"$player" >"$out/player.log" 2>&1 &
pid=$!
main=$(wait_window "^Bazzo Gorble's Media Player\$")

step "the splash is centred and has no taskbar button"
splash=$(wait_splash)
expect_skip_taskbar "$splash" splash
expect_frame_centred "$splash" 568 375
step "the main window's frame was centred at 435 x 147; folded, its top-left stays"
wait_client_size "$main" 271 51
expect_frame_centred "$main" 435 147
corner=$(frame_origin "$main")
step "the main window has a taskbar button and only a close box"
skips_taskbar "$main" && fail "the main window has no taskbar button"
expect_motif "$main" $tool $caption "main window"
step "the main window's icon name is the application's title"
wait_icon_name "$main" "Mad Bazzo Gorble's Media Player"
wait_gone "$splash" 6

step "every panel change keeps the frame's top-left"
record() { click_client "$main" $((8 + 28 * 3 + 14)) 34; }
record; wait_client_size "$main" 271 79; expect_frame_at "$main" "$corner"
click_client "$main" 240 65; wait_client_size "$main" 350 79; expect_frame_at "$main" "$corner"
click_client "$main" 240 65; wait_client_size "$main" 271 79; expect_frame_at "$main" "$corner"
click_client "$main" 240 65; wait_client_size "$main" 350 79
record; wait_client_size "$main" 271 51; expect_frame_at "$main" "$corner"
echo "main window frame at $corner through every panel change"

step "the chooser has no taskbar button; an opened file renames the icon"
click_client "$main" $((8 + 28 * 4 + 14)) 34
chooser=$(wait_window "^Bazzo Gorble's - Select A File\$")
expect_skip_taskbar "$chooser" chooser
type_into "$chooser" "$out/gone.wav"
wait_title "$main" "^Bazzo Gorble's - gone.wav\$"
wait_icon_name "$main" "Gorble's - gone.wav"

step "a recent file that was deleted: the error window, centred, its text whole"
rm "$out/gone.wav"
record; wait_client_size "$main" 271 79
click_client "$main" 134 65
sleep 0.5
xdotool key Down Return
error=$(wait_window "^Error!\$")
sleep 0.5
expect_client_size "$error" 321 239
expect_frame_centred "$error" 321 239
expect_skip_taskbar "$error" "error window"
expect_motif "$error" $tool $caption "error window"
shoot "$out/20-error-screen.png"
shoot_client "$error" "$out/21-error-missing.png"
# The replacement text for a missing file: lines in the box, none cut at its bottom edge.
[ "$(white_in_region "$out/21-error-missing.png" 184 32 129 73)" -gt 200 ] \
  || fail "no text in the error window's box"
[ "$(white_in_bottom_rows "$out/21-error-missing.png" 184 32 129 73 5)" -eq 0 ] \
  || fail "the error text's last line is cut at the bottom of its box"
click_client "$error" $((240 + 37)) $((208 + 11))
step "the fallback sound opens; the error window shows once more and goes"
sleep 1
error=$(wait_window "^Error!\$")
expect_skip_taskbar "$error" "error window"
click_client "$error" $((240 + 37)) $((208 + 11))
wait_gone "$error" 5
wait_icon_name "$main" "Gorble's - Bazzo Gorble.wav"

step "the About box: centred, no taskbar button, only a close box"
click_client "$main" 185 65
about=$(wait_window "^About Mad Bazzo Gorble's Media Player\$")
expect_frame_centred "$about" 329 204
expect_skip_taskbar "$about" "About box"
expect_motif "$about" $tool $caption "About box"
click_client "$about" 164 190
wait_gone "$about" 3

step "closing the main window ends the program with status 0"
close_window "$main"
wait_exit "$pid" 10
echo "e2e desktop: all steps passed"
