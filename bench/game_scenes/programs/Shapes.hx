import flash.display.GradientType;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;
import flash.geom.Matrix;
import flash.Lib;

// Scene b: COUNT Shapes drawn once (round rects with linear gradients, circles
// with radial ones, 2 px strokes), only moved every frame. Traces the frames
// made and getTimer() each second.
class Shapes extends Sprite {
    var items:Array<Shape> = [];
    var frames = 0;
    var last = 0;

    static function main() {
        Lib.current.addChild(new Shapes());
    }

    function new() {
        super();
        var count = 500;
        var p = Lib.current.loaderInfo.parameters;
        if (p.count != null) count = Std.parseInt(p.count);
        for (i in 0...count) {
            var s = new Shape();
            var g = s.graphics;
            var m = new Matrix();
            m.createGradientBox(48, 48, 0, -24, -24);
            g.lineStyle(2, 0x202020);
            if (i % 2 == 0) {
                g.beginGradientFill(GradientType.LINEAR, [0xff8040, 0x4080ff], [1, 1], [0, 255], m);
                g.drawRoundRect(-24, -24, 48, 48, 12, 12);
            } else {
                g.beginGradientFill(GradientType.RADIAL, [0xffffff, 0x40c040], [1, 1], [0, 255], m);
                g.drawCircle(0, 0, 24);
            }
            g.endFill();
            s.x = (i * 37) % 1280;
            s.y = (i * 53) % 720;
            items.push(s);
            addChild(s);
        }
        last = Lib.getTimer();
        addEventListener(Event.ENTER_FRAME, step);
    }

    function step(_) {
        for (i in 0...items.length) {
            var s = items[i];
            var v = 1 + i % 5;
            s.x = (s.x + v) % 1280;
            s.y = (s.y + v * 0.5) % 720;
        }
        frames++;
        var now = Lib.getTimer();
        if (now - last >= 1000) {
            Lib.trace("frames " + frames + " time " + now);
            last = now;
        }
    }
}
