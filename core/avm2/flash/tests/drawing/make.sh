#!/bin/sh
# Writes the drawing scenes into OUTPUT_DIR: each as a haxe program compiled
# to a movie (Scene.swf) and as the picture cairo draws from the same calls
# (Scene.png); scenes.txt lists them.
set -eu
out=${1:?usage: make.sh OUTPUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
/usr/bin/python3 "$here/scenes.py" "$out"
while read -r scene; do
    haxe -cp "$out" -main "$scene" -swf-version 10 -D dontWaitStage -swf-header 400:300:30:FFFFFF \
        -D no-swf-compress -swf "$out/$scene.swf"
done < "$out/scenes.txt"
# The motion scene: one movie and a picture for each of its first 60 frames.
/usr/bin/python3 "$here/motion.py" "$out" 60
haxe -cp "$out" -main Motion -swf-version 10 -D dontWaitStage -swf-header 400:300:30:FFFFFF \
    -D no-swf-compress -swf "$out/Motion.swf"
# The scenes of drawPath, drawTriangles and drawGraphicsData.
/usr/bin/python3 "$here/data_scenes.py" "$out"
while read -r scene; do
    haxe -cp "$out" -main "$scene" -swf-version 10 -D dontWaitStage -swf-header 400:300:30:FFFFFF \
        -D no-swf-compress -swf "$out/$scene.swf"
done < "$out/data_scenes.txt"
# The scenes of bitmap fills.
/usr/bin/python3 "$here/bitmap_scenes.py" "$out"
while read -r scene; do
    haxe -cp "$out" -main "$scene" -swf-version 10 -D dontWaitStage -swf-header 400:300:30:FFFFFF \
        -D no-swf-compress -swf "$out/$scene.swf"
done < "$out/bitmap_scenes.txt"
