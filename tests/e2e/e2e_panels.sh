# The folding shell, the recent menu, the mascot and the About box, checked in the running
# player ($main is the main window).

step "record opens the lower bar"
click_client "$main" $((8 + 28 * 3 + 14)) 34
wait_client_size "$main" 271 79
shoot_client "$main" "$out/06-expanded.png"

step "the mascot link widens the window and the mascot dances"
click_client "$main" 240 65
wait_client_size "$main" 350 79
sleep 0.3
shoot_client "$main" "$out/07-mascot-a.png"
sleep 0.25
shoot_client "$main" "$out/08-mascot-b.png"
expect_region_changed "$out/07-mascot-a.png" "$out/08-mascot-b.png" 272 1 77 77

step "the recent link shows the recent menu"
# The menu's corner lands near the pressed point and the menu hangs below the window.
shoot "$out/09-before-menu.png"
click_client "$main" 134 65
sleep 0.5
shoot "$out/10-recent-menu.png"
read -r cx cy <<<"$(client_origin "$main")"
expect_region_changed "$out/09-before-menu.png" "$out/10-recent-menu.png" \
  $((cx + 140)) $((cy + 90)) 120 80
xdotool key Escape
sleep 0.3

step "the about link opens the About box; the title glows in row 7"
click_client "$main" 185 65
about=$(wait_window "^About Mad Bazzo Gorble's Media Player\$")
expect_client_size "$about" 329 204
sleep 1.5
shoot_client "$about" "$out/11-about.png"
# Row 7 of the surface (y 60..71) lies at client y 61..72; the title's centres are green 255,
# brighter than any falling letter once the first seconds' levels have faded.
expect_bright_green "$out/11-about.png" 2 61 325 12 245 40
click_client "$about" 164 190
wait_gone "$about" 3

step "record folds everything shut"
click_client "$main" $((8 + 28 * 3 + 14)) 34
wait_client_size "$main" 271 51
shoot_client "$main" "$out/12-collapsed.png"
