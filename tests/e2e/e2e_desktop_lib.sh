# Helpers of the desktop run: frames, window-manager hints and text pixels, read with xprop and
# xwininfo as a window manager and a taskbar see them.

# The frame's extents as "left right top bottom".
frame_extents() {
  xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ','
}

# Where the frame's top-left lies on the screen: the client's origin less the frame's left and
# top extents.
frame_origin() {
  local l r t b x y
  read -r l r t b <<<"$(frame_extents "$1")"
  read -r x y <<<"$(client_origin "$1")"
  echo "$((x - l)) $((y - t))"
}

# The frame of a window whose client area is w x h lies centred on the 1024 x 768 screen,
# within one pixel.
expect_frame_centred() {
  local id=$1 w=$2 h=$3 l r t b fx fy ex ey
  read -r l r t b <<<"$(frame_extents "$id")"
  read -r fx fy <<<"$(frame_origin "$id")"
  ex=$(( (1024 - (w + l + r)) / 2 ))
  ey=$(( (768 - (h + t + b)) / 2 ))
  echo "frame of $id at $fx,$fy (extents $l $r $t $b), centred for ${w}x$h at $ex,$ey"
  [ $(( fx - ex )) -le 1 ] && [ $(( ex - fx )) -le 1 ] && [ $(( fy - ey )) -le 1 ] \
    && [ $(( ey - fy )) -le 1 ] || fail "frame of $id at $fx,$fy, not centred at $ex,$ey"
}

expect_frame_at() {
  local now
  now=$(frame_origin "$1")
  [ "$now" = "$2" ] || fail "frame of $1 moved from $2 to $now"
}

icon_name() { xprop -id "$1" WM_ICON_NAME | sed -n 's/^WM_ICON_NAME(STRING) = "\(.*\)"$/\1/p'; }
net_icon_name() {
  xprop -id "$1" _NET_WM_ICON_NAME | sed -n 's/^_NET_WM_ICON_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# Both icon names of a window read exactly the text, within a few seconds.
wait_icon_name() {
  for _ in $(seq 50); do
    [ "$(icon_name "$1")" = "$2" ] && [ "$(net_icon_name "$1")" = "$2" ] && return
    sleep 0.1
  done
  fail "icon names of $1 are '$(icon_name "$1")' / '$(net_icon_name "$1")', not '$2'"
}

skips_taskbar() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; }

expect_skip_taskbar() {
  skips_taskbar "$1" || fail "window $1 ($2) has a taskbar button: $(xprop -id "$1" _NET_WM_STATE)"
}

# _MOTIF_WM_HINTS functions and decorations (decimal). openbox draws the caption buttons that
# the decorations name and offers no maximise for a window of fixed size; it keeps offering
# to minimise and close whatever the functions say.
expect_motif() {
  local id=$1 functions=$2 decorations=$3 what=$4 hints actions
  hints=$(xprop -id "$id" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ',' | awk '{print $2, $3}')
  hints=$(printf '%d %d' $hints)
  [ "$hints" = "$functions $decorations" ] \
    || fail "$what: motif functions/decorations are $hints, not $functions $decorations"
  actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
  if echo "$actions" | grep -Eq "_NET_WM_ACTION_MAXIMIZE"; then
    fail "$what: the window manager offers to maximise it: $actions"
  fi
  echo "$what: motif $hints; $actions"
}

# Near-white pixels in the bottom <rows> pixel rows of a region of a picture: a text line cut at
# the region's bottom leaves its upper part there.
white_in_bottom_rows() {
  local pic=$1 x=$2 y=$3 w=$4 h=$5 rows=$6
  convert "$pic" -crop "${w}x${rows}+${x}+$((y + h - rows))" +repage -colorspace gray \
    -threshold 78% -format "%[fx:round(w*h*mean)]" info:
}

white_in_region() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -colorspace gray -threshold 78% \
    -format "%[fx:round(w*h*mean)]" info:
}
