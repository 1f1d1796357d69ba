#!/bin/sh
# Sample movie script for Zeblin's File > Save Animation as Movie. Copy it into the program's data
# folder (${XDG_DATA_HOME:-$HOME/.local/share}/Zeblin/CreateMovie.sh) and make it executable.
# Zeblin starts it with three arguments: the folder of the recorded frames (image00000.jpg, ...),
# the frame rate (frames per second, "." as decimal separator) and the movie file to write. The
# movie's extension picks its kind: avi (MPEG-4 part 2), mp4 (H.264 in yuv420p, which players
# expect) or ogg (Theora). Needs Debian's ffmpeg. An existing movie file is overwritten.
set -eu
if [ "$#" -ne 3 ]; then
    echo "usage: $0 FRAME_FOLDER FRAMES_PER_SECOND MOVIE_FILE" >&2
    exit 2
fi
frames=$1
rate=$2
movie=$3
case "$movie" in
    *.avi) codec="-c:v mpeg4 -q:v 2" ;;
    *.mp4) codec="-c:v libx264 -pix_fmt yuv420p" ;;
    *.ogg) codec="-c:v libtheora -q:v 7" ;;
    *)
        echo "$0: the movie's extension must be avi, mp4 or ogg: $movie" >&2
        exit 2
        ;;
esac
# The codec options are split on purpose; the paths are passed whole.
# shellcheck disable=SC2086
exec ffmpeg -nostdin -loglevel error -y -framerate "$rate" -start_number 0 -i "$frames/image%05d.jpg" \
    $codec -r "$rate" -- "$movie"
