import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.Sprite;
import flash.events.Event;
import flash.Lib;

// Scene a: COUNT smoothed 32x32 Bitmaps sharing one BitmapData, each moving
// and rotating every frame. Traces the frames made and getTimer() each second.
class Bitmaps extends Sprite {
    var items:Array<Bitmap> = [];
    var speeds:Array<Float> = [];
    var frames = 0;
    var last = 0;

    static function main() {
        Lib.current.addChild(new Bitmaps());
    }

    function new() {
        super();
        var count = 2000;
        var p = Lib.current.loaderInfo.parameters;
        if (p.count != null) count = Std.parseInt(p.count);
        var art = new BitmapData(32, 32, true, 0);
        for (y in 0...32)
            for (x in 0...32) {
                var dx = x - 15.5, dy = y - 15.5;
                var d = Math.sqrt(dx * dx + dy * dy);
                var a = d < 15 ? 255 : 0;
                art.setPixel32(x, y, (a << 24) | ((x * 8) << 16) | ((y * 8) << 8) | 160);
            }
        for (i in 0...count) {
            var b = new Bitmap(art);
            b.smoothing = true;
            b.x = (i * 37) % 1280;
            b.y = (i * 53) % 720;
            items.push(b);
            speeds.push(1 + i % 5);
            addChild(b);
        }
        last = Lib.getTimer();
        addEventListener(Event.ENTER_FRAME, step);
    }

    function step(_) {
        for (i in 0...items.length) {
            var b = items[i];
            var s = speeds[i];
            b.x = (b.x + s) % 1280;
            b.y = (b.y + s * 0.5) % 720;
            b.rotation = (b.rotation + s) % 360;
        }
        frames++;
        var now = Lib.getTimer();
        if (now - last >= 1000) {
            Lib.trace("frames " + frames + " time " + now);
            last = now;
        }
    }
}
