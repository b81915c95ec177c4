import flash.display.Sprite;
import flash.events.Event;
import flash.Lib;

// Scene f: one Shape cleared and refilled every frame with 5,000 filled
// circles (beginFill, drawCircle, endFill), the circles of
// graphics_circles/programs/Circles.hx from the same generator. Traces the
// frames made and getTimer() each second.
class Circles extends Sprite {
    static inline var COUNT = 5000;
    var seed:Float = 20240601;
    var frames = 0;
    var last = 0;

    static function main() {
        Lib.current.addChild(new Circles());
    }

    function next():Float {
        seed = (seed * 16807) % 2147483647;
        return seed;
    }

    function new() {
        super();
        draw();
        last = Lib.getTimer();
        addEventListener(Event.ENTER_FRAME, step);
    }

    function step(_) {
        draw();
        frames++;
        var now = Lib.getTimer();
        if (now - last >= 1000) {
            Lib.trace("frames " + frames + " time " + now);
            last = now;
        }
    }

    function draw() {
        var g = graphics;
        g.clear();
        for (i in 0...COUNT) {
            var x = next() % 1280;
            var y = next() % 720;
            var r = 3 + next() % 18;
            var c = Std.int(next() % 16777216);
            g.beginFill(c);
            g.drawCircle(x, y, r);
            g.endFill();
        }
    }
}
