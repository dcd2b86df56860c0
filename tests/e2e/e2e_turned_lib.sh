# Helpers of the turned-movie runs: QuickTime movies as phones and camcorders write them, and
# where each of their colours must show. The picture is four quarters (yellow, green above red,
# black) over a tone; a phone's matrix is written into the picture track's header afterwards
# (gorble-turn-movie), as a phone writes it.

# make_movie <file> <codec> <width>x<height> <a b c d | -> [filters]
make_movie() {
  local file=$1 codec=$2 size=$3 matrix=$4 filters=${5:-} video
  case $codec in
    h264) video=(-c:v libx264 -preset ultrafast -pix_fmt yuv420p) ;;
    hevc) video=(-c:v libx265 -preset ultrafast -tag:v hvc1 -x265-params log-level=error
                 -pix_fmt yuv420p) ;;
    hevc10) video=(-c:v libx265 -preset ultrafast -tag:v hvc1 -x265-params log-level=error
                   -pix_fmt yuv420p10le) ;;
  esac
  ffmpeg -loglevel error -nostdin -y -f lavfi \
    -i "color=c=black:s=$size:r=25:d=8,geq=r='255*lt(X,W/2)':g='255*lt(Y,H/2)':b=0$filters" \
    -f lavfi -i "sine=frequency=440:duration=8" "${video[@]}" -c:a aac -shortest "$file" \
    || fail "ffmpeg could not write $file"
  if [ "$matrix" != - ]; then
    # shellcheck disable=SC2086 # the four numbers of the matrix
    "$turn_movie" "$file" $matrix || fail "could not write the matrix into $file"
  fi
}

# quarters <orientation>: the quarters (column,row) where yellow, green and red show.
quarters() {
  case $1 in
    upright) echo "0,0 1,0 0,1" ;;
    rotate-90) echo "1,0 1,1 0,0" ;;
    rotate-180) echo "1,1 0,1 1,0" ;;
    rotate-270) echo "0,1 0,0 1,1" ;;
    mirrored) echo "1,0 0,0 1,1" ;;
  esac
}

colours=("rgb(255,255,0)" "rgb(0,255,0)" "rgb(255,0,0)")
colour_names=(yellow green red)

# The movies: file, codec, stored size, matrix, filters, orientation, shown size. A phone held
# upright stores 320 x 180 frames and a quarter turn; a camcorder's 360 x 240 of pixels twice
# as wide as tall shows 720 x 240.
movies=(
  "camcorder-h264.mov|h264|360x240|-|,setsar=2|upright|720x240"
  "phone-h264.mov|h264|320x180|0 1 -1 0||rotate-90|180x320"
  "phone-h264-left.mov|h264|320x180|0 -1 1 0||rotate-270|180x320"
  "upside-down-h264.mov|h264|320x180|-1 0 0 -1||rotate-180|320x180"
  "mirror-h264.mov|h264|320x180|-1 0 0 1||mirrored|320x180"
  "phone-hevc10-left.mov|hevc10|320x180|0 -1 1 0||rotate-270|180x320"
  "upside-down-hevc.mov|hevc|320x180|-1 0 0 -1||rotate-180|320x180"
  "mirror-hevc.mov|hevc|320x180|-1 0 0 1||mirrored|320x180"
  "phone-hevc-left.mov|hevc|320x180|0 -1 1 0||rotate-270|180x320"
  "phone-hevc.mov|hevc|320x180|0 1 -1 0||rotate-90|180x320"
)
