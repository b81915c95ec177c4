import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;
import flash.filters.BlurFilter;
import flash.filters.GlowFilter;
import flash.Lib;

// Scene e: COUNT sprites (a filled circle and a square each) with a GlowFilter
// and a BlurFilter, translating every frame; every other one has cacheAsBitmap
// set. Traces the frames made and getTimer() each second.
class Filters extends Sprite {
    var items:Array<Sprite> = [];
    var frames = 0;
    var last = 0;

    static function main() {
        Lib.current.addChild(new Filters());
    }

    function new() {
        super();
        var count = 200;
        var p = Lib.current.loaderInfo.parameters;
        if (p.count != null) count = Std.parseInt(p.count);
        for (i in 0...count) {
            var s = new Sprite();
            var g = s.graphics;
            g.beginFill(0x3080F0 + (i * 0x10305) % 0x7F7F7F);
            g.drawCircle(0, 0, 12);
            g.endFill();
            g.beginFill(0xF0C020);
            g.drawRect(-4, -4, 8, 8);
            g.endFill();
            s.filters = [new GlowFilter(0xFF4000, 1, 8, 8, 2, 1), new BlurFilter(2, 2, 1)];
            s.cacheAsBitmap = i % 2 == 0;
            s.x = (i * 97) % 1280;
            s.y = (i * 61) % 720;
            items.push(s);
            addChild(s);
        }
        last = Lib.getTimer();
        addEventListener(Event.ENTER_FRAME, step);
    }

    function step(_) {
        for (i in 0...items.length) {
            var s = items[i];
            s.x = (s.x + 1 + i % 3) % 1280;
            s.y = (s.y + 0.5 + i % 2) % 720;
        }
        frames++;
        var now = Lib.getTimer();
        if (now - last >= 1000) {
            Lib.trace("frames " + frames + " time " + now);
            last = now;
        }
    }
}
