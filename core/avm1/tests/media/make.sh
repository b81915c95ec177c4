#!/bin/sh
# Makes the AVM1 media fixtures with ffmpeg: an MP3 for a library sound (no
# tag, no Xing frame, its duration from ffprobe), an MP3 with an ID3v2
# tag and what ffprobe reads of it (tags, duration), and a Screen Video FLV
# with ffmpeg's own decode of every frame as RGB, and an FLV of MP3 audio alone.
# Usage: make.sh <output directory>
set -eu
out=$1
mkdir -p "$out"
command -v ffmpeg >/dev/null || { echo "ffmpeg is required to make the AVM1 media fixtures" >&2; exit 1; }
command -v ffprobe >/dev/null || { echo "ffprobe is required to make the AVM1 media fixtures" >&2; exit 1; }
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

ff -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -ac 1 -c:a libmp3lame -b:a 64k \
   -id3v2_version 0 -write_xing 0 -f mp3 "$out/library.mp3"
ffprobe -v error -show_entries format=duration -of csv=p=0 "$out/library.mp3" > "$out/library.duration"

ff -f lavfi -i sine=frequency=330:sample_rate=44100:duration=1.5 -c:a libmp3lame -b:a 64k -id3v2_version 3 \
   -metadata title="Media Tone" -metadata artist="Pennon Media" -metadata album="AVM1 Fixtures" \
   -metadata date=2026 -metadata track=3 -metadata genre=Ambient "$out/tagged.mp3"
ffprobe -v error -show_entries format_tags=title,artist,album,date,track,genre -of default=nw=1 "$out/tagged.mp3" \
   > "$out/tagged.tags"
ffprobe -v error -show_entries format=duration -of csv=p=0 "$out/tagged.mp3" > "$out/tagged.duration"

ff -f lavfi -i testsrc=size=64x48:rate=10:duration=2 -an -c:v flashsv -g 10 "$out/screen.flv"
ff -i "$out/screen.flv" -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt rgb24 "$out/screen.rgb"
ff -f lavfi -i testsrc=size=64x48:rate=10:duration=2 -an -c:v libx264 -preset ultrafast -profile:v baseline -g 10 \
   -pix_fmt yuv420p "$out/h264.flv"
ff -i "$out/h264.flv" -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt rgb24 "$out/h264.rgb"

ff -f lavfi -i sine=frequency=440:sample_rate=22050:duration=2 -c:a libmp3lame -b:a 32k -f flv "$out/tone.flv"
