# shellcheck shell=bash disable=SC2154 # $out and $pid are the caller's
# Helpers of the end-to-end runs on damaged files (sourced after e2e_lib.sh): the damaged
# file's error window, and whether the player idles. They use the caller's $out
# (the output folder) and $pid (the running player).

error_window() { xdotool search --onlyvisible --name "^Error!\$" 2>/dev/null | head -n 1; }

# Waits up to 10 s for the error window, checks the player lives, keeps a shot of the window's
# text in $out/error-<name>.png, and closes the error windows (the file's, then the fallback
# sound's if it shows one) until none is shown for a second.
damaged_file_ends() {
  local id="" quiet=0
  for _ in $(seq 100); do
    id=$(error_window) || true
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the player died on $1"
    sleep 0.1
  done
  [ -n "$id" ] || fail "no error window for $1"
  sleep 0.5 # painted
  shoot_client "$id" "$out/error-$1.png"
  for _ in $(seq 80); do
    id=$(error_window) || true
    if [ -z "$id" ]; then
      quiet=$((quiet + 1))
      [ "$quiet" -ge 10 ] && break
    else
      quiet=0
      close_window "$id"
    fi
    sleep 0.1
  done
  [ -z "$(error_window)" ] || fail "the error windows keep coming after $1"
  kill -0 "$pid" 2>/dev/null || fail "the player died after $1"
  echo "ok: $1 ends in the error window, the player lives"
}

# The error window's shot for $1 shows the same as the one for $2 (the same text).
same_error_text() {
  local differ
  # ImageMagick 6 prints the count alone, 7 (Debian testing) the count and its share: "0 (0)".
  differ=$(compare -metric AE "$out/error-$1.png" "$out/error-$2.png" null: 2>&1 || true)
  [ "${differ%% *}" = 0 ] || fail "the error window for $1 differs from the one for $2 ($differ)"
}

# The player's CPU time (all its threads, user and system) over 2 s stays under $2 hundredths
# of a second: it idles after $1 rather than spinning a core. The figure is printed.
idles() {
  local hz t0 t1 used
  hz=$(getconf CLK_TCK)
  t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep 2
  t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  used=$(( (t1 - t0) * 100 / hz ))
  echo "figure: CPU over 2 s after $1: $((used * 10)) ms"
  [ "$used" -lt "$2" ] || fail "the player used $((used * 10)) ms of CPU in 2 s after $1"
}
