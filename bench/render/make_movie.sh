#!/usr/bin/env bash
# Compiles the tessellation benchmark's movie with haxe: three whole system
# fonts embedded, so the movie holds thousands of real glyph outlines
# (quadratic curves, holes, tight corners). Usage: make_movie.sh OUT_DIR
set -euo pipefail
out="${1:?output directory}"
mkdir -p "$out"
cd "$out"
for tool in haxe fc-match; do
    command -v "$tool" >/dev/null || { echo "make_movie.sh: missing tool: $tool" >&2; exit 1; }
done
cp "$(fc-match -f '%{file}' 'DejaVu Sans:style=Book')" sans.ttf
cp "$(fc-match -f '%{file}' 'DejaVu Serif:style=Book')" serif.ttf
cp "$(fc-match -f '%{file}' 'DejaVu Sans Mono:style=Bold')" mono.ttf
cat > Glyphs.hx <<'HX'
@:font("sans.ttf") class Sans extends flash.text.Font {}
@:font("serif.ttf") class Serif extends flash.text.Font {}
@:font("mono.ttf") class Mono extends flash.text.Font {}
class Glyphs {
    static function main() {
        flash.text.Font.registerFont(Sans);
        flash.text.Font.registerFont(Serif);
        flash.text.Font.registerFont(Mono);
    }
}
HX
haxe -swf glyphs.swf -main Glyphs -swf-version 11 -swf-header 550:400:24:FFFFFF
