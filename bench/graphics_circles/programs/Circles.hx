import flash.display.Sprite;
import flash.events.Event;

// One Shape cleared and refilled every frame with 5,000 filled circles, as
// particle effects and trails draw: beginFill, drawCircle, endFill. Places,
// radii and colours come from a Park-Miller generator in exact doubles, the
// same sequence circles.py draws with cairo.
class Circles extends Sprite {
    static inline var COUNT = 5000;
    var seed:Float = 20240601;

    static function main() {
        flash.Lib.current.addChild(new Circles());
    }

    function next():Float {
        seed = (seed * 16807) % 2147483647;
        return seed;
    }

    function new() {
        super();
        draw();
        addEventListener(Event.ENTER_FRAME, function(_) draw());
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
