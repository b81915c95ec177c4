import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.Sprite;
import flash.events.Event;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.Lib;

// Scene c: a 4096x4096 map of 64x64 tiles drawn by copyPixels into one
// 1280x720 BitmapData every frame, scrolling. Traces the frames made and
// getTimer() each second.
class Tiles extends Sprite {
    static inline var TILE = 64;
    static inline var MAP = 64;
    var atlas:BitmapData;
    var screen:BitmapData;
    var map:Array<Int> = [];
    var sx = 0.0;
    var sy = 0.0;
    var frames = 0;
    var last = 0;
    var rect = new Rectangle(0, 0, TILE, TILE);
    var at = new Point();

    static function main() {
        Lib.current.addChild(new Tiles());
    }

    function new() {
        super();
        atlas = new BitmapData(TILE * 16, TILE, false, 0);
        for (t in 0...16)
            for (y in 0...TILE)
                for (x in 0...TILE) {
                    var edge = x == 0 || y == 0;
                    var c = edge ? 0x202020 : (((t * 15) & 255) << 16) | (((x * 4) & 255) << 8) | ((y * 4 + t * 9) & 255);
                    atlas.setPixel(t * TILE + x, y, c);
                }
        for (i in 0...MAP * MAP)
            map.push((i * 7 + Std.int(i / MAP) * 3) % 16);
        screen = new BitmapData(1280, 720, false, 0);
        addChild(new Bitmap(screen));
        last = Lib.getTimer();
        addEventListener(Event.ENTER_FRAME, step);
    }

    function step(_) {
        sx = (sx + 3) % (TILE * MAP - 1280);
        sy = (sy + 1.5) % (TILE * MAP - 720);
        var ox = Std.int(sx), oy = Std.int(sy);
        var tx0 = Std.int(ox / TILE), ty0 = Std.int(oy / TILE);
        screen.lock();
        for (ty in ty0...ty0 + Std.int(720 / TILE) + 2) {
            if (ty >= MAP) break;
            for (tx in tx0...tx0 + Std.int(1280 / TILE) + 2) {
                if (tx >= MAP) break;
                rect.x = map[ty * MAP + tx] * TILE;
                at.x = tx * TILE - ox;
                at.y = ty * TILE - oy;
                screen.copyPixels(atlas, rect, at);
            }
        }
        screen.unlock();
        frames++;
        var now = Lib.getTimer();
        if (now - last >= 1000) {
            Lib.trace("frames " + frames + " time " + now);
            last = now;
        }
    }
}
