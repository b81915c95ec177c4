#!/bin/sh
# Compiles the player's test programs into OUTPUT_DIR (P.swf each).
set -eu
out=${1:?usage: make.sh OUTPUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
common="-cp $here -swf-version 10 -D dontWaitStage -D no-swf-compress"
# The pictures LoaderEvents loads, from ImageMagick: as files, and inside
# the movie for loadBytes.
for ext in png jpg gif; do
    convert -size 5x4 xc:'#3366CC' "$out/pic.$ext"
done
mkdir -p "$out/gen"
python3 - "$out" <<'PY'
import sys
out = sys.argv[1]
with open(out + "/gen/PicBytes.hx", "w") as f:
    f.write("// Written by make.sh: ImageMagick's pictures as byte lists.\nclass PicBytes {\n")
    for ext in ("png", "jpg", "gif"):
        data = open(f"{out}/pic.{ext}", "rb").read()
        f.write(f"    public static var {ext}:Array<Int> = [{','.join(str(b) for b in data)}];\n")
    f.write("}\n")
PY
haxe $common -cp "$out/gen" -main LoaderEvents -swf "$out/LoaderEvents.swf"
# Presses over a loaded picture and a loaded movie, on a 400x200 stage.
haxe $common -cp "$out/gen" -swf-header 400:200:30:FFFFFF -main LoaderPicks -swf "$out/LoaderPicks.swf"
for prog in RootProperties DisplayApi GotoScenes GraphicsRules PlayerEvents FrameClosures TimelineOrder Support PlayerRaised LoaderInfoEvents FrameScripts ErrorTable SoundTransforms Buttons ButtonFrames TextFormats TextFields StyleSheets Fonts StaticTexts ShaderDataSetup Filters GraphicsDataRules SimpleButtons LinkedVideos LoaderChild LoaderRequests LoaderDeep LoaderShow LoaderFfmpeg UrlLoads BitmapPixels ContextMenus HostSettings SpriteChildren HandCursors LoaderPicksChild FieldJoins TextDoubling BoundClosures StageEventOrder NestedGotos ButtonStateMoves ButtonStateTakers DrmManagers FlvSeeks; do
    haxe $common -main $prog -swf "$out/$prog.swf"
done
# haxe's exceptions in movies of SWF versions 10, 13, 17, 18 and 31 (haxe
# names Flash Player versions), and movies of versions 10 and 31 each
# loading one of the other version.
for v in 10:10 11:13 11.4:17 11.5:18 20:31; do
    haxe $common -swf-version ${v%%:*} -main HaxeCatches -swf "$out/HaxeCatches${v#*:}.swf"
done
haxe $common -D me=old -D child=StackTraceNewChild.swf -main StackTraceLoads -swf "$out/StackTraceOld.swf"
haxe $common -swf-version 20 -D me=new -D child=StackTraceOldChild.swf -main StackTraceLoads -swf "$out/StackTraceNew.swf"
haxe $common -D me=old_child -main StackTraceLoads -swf "$out/StackTraceOldChild.swf"
haxe $common -swf-version 20 -D me=new_child -main StackTraceLoads -swf "$out/StackTraceNewChild.swf"
# Touch events and Multitouch came with Flash Player 10.1.
haxe -cp "$here" -swf-version 10.1 -D dontWaitStage -D no-swf-compress -main TouchEvents -swf "$out/TouchEvents.swf"
# Stage3D came with Flash Player 11.
haxe -cp "$here" -swf-version 11.6 -D dontWaitStage -D no-swf-compress -main Stage3DCalls -swf "$out/Stage3DCalls.swf"
haxe -cp "$here" -swf-version 11.6 -D dontWaitStage -D no-swf-compress -swf-header 128:64:30:FFFFFF -main Stage3DScenes -swf "$out/Stage3DScenes.swf"
haxe -cp "$here" -swf-version 11.6 -D dontWaitStage -D no-swf-compress -swf-header 128:64:30:FFFFFF -main Stage3DLimits -swf "$out/Stage3DLimits.swf"
haxe -cp "$here" -swf-version 11.6 -D dontWaitStage -D no-swf-compress -swf-header 128:64:30:FFFFFF -main Stage3DCopies -swf "$out/Stage3DCopies.swf"
haxe -cp "$here" -swf-version 11.6 -D dontWaitStage -D no-swf-compress -swf-header 128:64:30:FFFFFF -main Stage3DMipCanvas -swf "$out/Stage3DMipCanvas.swf"
haxe -cp "$here" -swf-version 11.6 -D dontWaitStage -D no-swf-compress -swf-header 128:128:30:FFFFFF -main Stage3DCube -swf "$out/Stage3DCube.swf"
haxe -cp "$here" -swf-version 11.6 -D dontWaitStage -D no-swf-compress -main Stage3DDriverInfo -swf "$out/Stage3DDriverInfo.swf"
# ErrorEvent.errorID came with Flash Player 10.1.
haxe -cp "$here" -swf-version 10.1 -D dontWaitStage -D no-swf-compress -main ErrorEvents -swf "$out/ErrorEvents.swf"
# Matrix3D members came with Flash Player 11.
haxe -cp "$here" -swf-version 11 -D dontWaitStage -D no-swf-compress -main Geom3D -swf "$out/Geom3D.swf"
haxe -cp "$here" -swf-version 11 -D dontWaitStage -D no-swf-compress -main Geom3DInterp -swf "$out/Geom3DInterp.swf"
haxe -cp "$here" -swf-version 11 -D dontWaitStage -D no-swf-compress -main Geom2D -swf "$out/Geom2D.swf"
haxe -cp "$here" -swf-version 11 -D dontWaitStage -D no-swf-compress -main Geom2DMatrix -swf "$out/Geom2DMatrix.swf"
haxe -cp "$here" -swf-version 11 -D dontWaitStage -D no-swf-compress -main PublicTypes -swf "$out/PublicTypes.swf"
# Workers came with Flash Player 11.4.
haxe -cp "$here" -swf-version 11.4 -D dontWaitStage -D no-swf-compress -main Utils -swf "$out/Utils.swf"
# The constant classes read by name, and a grey stage set through them.
haxe $common -main ConstantClasses -swf "$out/ConstantClasses.swf"
haxe $common -swf-header 40:40:30:404040 -main StageConstants -swf "$out/StageConstants.swf"
# Bitmaps drawn on white at known places.
haxe $common -swf-header 100:40:30:FFFFFF -main BitmapShows -swf "$out/BitmapShows.swf"
haxe $common -swf-header 300:100:30:FFFFFF -main OpaqueErase -swf "$out/OpaqueErase.swf"
haxe $common -swf-header 200:100:30:FFFFFF -main LiveBitmapFill -swf "$out/LiveBitmapFill.swf"
# Glyphs drawn on white at a known place, for their boxes.
haxe -cp "$here" -swf-version 10 -D dontWaitStage -D no-swf-compress -swf-header 400:300:30:FFFFFF -main TextInk -swf "$out/TextInk.swf"
# The text engine's line members came with Flash Player 10.1.
haxe -cp "$here" -swf-version 10.1 -D dontWaitStage -D no-swf-compress -main TextEngine -swf "$out/TextEngine.swf"
# GameInput came with Flash Player 11.8.
haxe -cp "$here" -swf-version 11.8 -D dontWaitStage -D no-swf-compress -main GameInputs -swf "$out/GameInputs.swf"
haxe -cp "$here" -swf-version 11.8 -D dontWaitStage -D no-swf-compress -main GameInputSamples -swf "$out/GameInputSamples.swf"
# The goto program on a ten-frame root with scenes, as SWF 10 and as SWF 11.
for version in 10 11; do
    python3 "$here/scened.py" "$out/GotoScenes.swf" "$out/GotoScenes$version.swf" $version
done
# The flash.net connection, storage and file classes.
for prog in NetConnections SharedObjects LocalConnections FileReferences Sockets; do
    haxe $common -main $prog -swf "$out/$prog.swf"
done
# flash.utils' data interfaces through ByteArray, Socket and a class of the movie.
haxe $common -main DataInterfaces -swf "$out/DataInterfaces.swf"
# Loads and remoting calls against the navigator tests' live server.
haxe $common -main As3Loads -swf "$out/As3Loads.swf"
# Sounds: a 1 kHz tone with ffmpeg's ID3 tag for Sound.load, a short tagged
# one for loadCompressedDataFromByteArray, and an untagged 440 Hz one that
# the program embeds with @:sound.
mkdir -p "$out/sounds"
snd() { ffmpeg -hide_banner -loglevel error -y "$@"; }
snd -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=2 -ac 2 -c:a libmp3lame -b:a 128k -id3v2_version 3 \
    -metadata title="Kilohertz" -metadata artist="Pennon Tones" -metadata album="Sound Fixtures" \
    -metadata genre="Test" -metadata track=3/12 -metadata date=1999 "$out/sounds/tagged.mp3"
snd -f lavfi -i sine=frequency=660:sample_rate=44100:duration=0.3 -ac 1 -c:a libmp3lame -b:a 64k -id3v2_version 3 \
    -metadata title="Short" "$out/sounds/short.mp3"
snd -f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.5 -ac 1 -c:a libmp3lame -b:a 64k -id3v2_version 0 \
    -write_xing 0 -f mp3 "$out/sounds/embedded.mp3"
for f in tagged short embedded; do
    ffprobe -v error -show_entries format=duration -of csv=p=0 "$out/sounds/$f.mp3" > "$out/sounds/$f.duration"
done
haxe -cp "$here" -cp "$out/sounds" -swf-version 11 -D dontWaitStage -D no-swf-compress -swf-header 100:100:30:000000 \
    -main Sounds -swf "$out/Sounds.swf"
# A NetStream's soundTransform, played at the mixing test's 30 frames a second.
haxe $common -swf-header 100:100:30:000000 -main StreamSounds -swf "$out/StreamSounds.swf"
# The stage is exactly the Video the NetStream draws into.
haxe -cp "$here" -swf-version 10 -D dontWaitStage -D no-swf-compress -swf-header 64:48:30:000000 -main Videos -swf "$out/Videos.swf"
# Generated VP6 streams play at 25 frames a second, one picture a frame.
haxe -cp "$here" -swf-version 10 -D dontWaitStage -D no-swf-compress -swf-header 320:240:25:000000 -main Vp6Streams \
    -swf "$out/Vp6Streams.swf"

# An ActionScript 1/2 movie of JPEG frames from ffmpeg's SWF muxer, for LoaderFfmpeg.
ffmpeg -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=5 -t 1 -c:v mjpeg -f swf "$out/ffmpeg.swf"
# BitmapData's size limits follow the root movie's version: one program,
# its header's version byte set to 9, 10 and 13.
haxe -cp "$here" -swf-version 13 -D dontWaitStage -D no-swf-compress -main BitmapErrors -swf "$out/BitmapErrors.swf"
for version in 9 10 13; do
    python3 -c 'import sys; b = bytearray(open(sys.argv[1], "rb").read()); b[3] = int(sys.argv[3]); open(sys.argv[2], "wb").write(b)' \
        "$out/BitmapErrors.swf" "$out/BitmapErrors$version.swf" $version
done
# A white stage the draw program's Sprites are shown on and drawn from.
haxe -cp "$here" -swf-version 10 -D dontWaitStage -D no-swf-compress -swf-header 160:120:30:FFFFFF -main BitmapDraws -swf "$out/BitmapDraws.swf"
# Form variables, class aliases and object encodings; XMLNode's escaping and
# Multitouch's counts (Multitouch came with Flash Player 10.1).
haxe $common -main NetVariables -swf "$out/NetVariables.swf"
haxe -cp "$here" -swf-version 10.1 -D dontWaitStage -D no-swf-compress -main EscapesAndTouch -swf "$out/EscapesAndTouch.swf"
# Typed text a listener cancels, and "event:" links.
haxe $common -main TextEvents -swf "$out/TextEvents.swf"
# An input field given the focus by script, a click or Tab.
haxe $common -swf-header 320:100:10:FFFFFF -main TextFocus -swf "$out/TextFocus.swf"
