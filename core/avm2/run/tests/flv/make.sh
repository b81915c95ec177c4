#!/bin/sh
# An FLV with a keyframe index in its metadata, and what ffprobe reads from
# it: "duration width height frame_rate_numerator frame_rate_denominator".
# Usage: make.sh <output directory>
set -eu
out=$1
mkdir -p "$out"
command -v ffmpeg >/dev/null || { echo "ffmpeg is required" >&2; exit 1; }
command -v ffprobe >/dev/null || { echo "ffprobe is required" >&2; exit 1; }
ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=d=2 -c:v flv1 -flvflags add_keyframe_index "$out/out.flv"
duration=$(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "$out/out.flv")
size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$out/out.flv" | tr ',' ' ')
rate=$(ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of default=nw=1:nk=1 "$out/out.flv")
echo "$duration $size $(echo "$rate" | tr '/' ' ')" > "$out/out.ffprobe"
