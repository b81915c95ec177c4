// 2,000 Sprites moved, rotated and faded each frame and one Graphics redrawn
// with 500 segments, for 300 frames. In the player the work runs on
// enterFrame; compiled with -js against the shims below, node runs the same
// frames in a loop and prints the seconds they took. With -D base the
// movie's handler does nothing (the player's own frame cost).
#if js
class Graphics {
    public var commands:Array<Float> = [];

    public function new() {}

    public function clear() commands = [];

    public function lineStyle(thickness:Float, color:Int) {
        commands.push(0);
        commands.push(thickness);
        commands.push(color);
    }

    public function moveTo(x:Float, y:Float) {
        commands.push(1);
        commands.push(x);
        commands.push(y);
    }

    public function lineTo(x:Float, y:Float) {
        commands.push(2);
        commands.push(x);
        commands.push(y);
    }
}

class Sprite {
    public var x:Float = 0;
    public var y:Float = 0;
    public var rotation:Float = 0;
    public var alpha:Float = 1;
    public var graphics = new Graphics();
    public var children:Array<Sprite> = [];

    public function new() {}

    public function addChild(s:Sprite) children.push(s);
}
#else
import flash.display.Sprite;
#end

class BenchMotion {
    static inline var COUNT = 2000;
    static inline var SEGMENTS = 500;
    static inline var FRAMES = 300;
    static var sprites:Array<Sprite> = [];
    static var canvas:Sprite;
    static var n = 0;

    static function frame(n:Int) {
        for (i in 0...COUNT) {
            var s = sprites[i];
            s.x = (i * 7 + n) % 400;
            s.y = (i * 13 + n * 2) % 300;
            s.rotation = (i + n) % 360;
            s.alpha = ((i + n) % 100) / 100;
        }
        var g = canvas.graphics;
        g.clear();
        g.lineStyle(1, 0x000000);
        g.moveTo(0, 0);
        for (j in 0...SEGMENTS)
            g.lineTo((j * 37 + n) % 400, (j * 53 + n) % 300);
    }

    static function main() {
        var root = new Sprite();
        for (i in 0...COUNT) {
            var s = new Sprite();
            s.graphics.lineStyle(1, 0x000000);
            s.graphics.moveTo(-5, -5);
            s.graphics.lineTo(5, 5);
            root.addChild(s);
            sprites.push(s);
        }
        canvas = new Sprite();
        root.addChild(canvas);
        #if js
        var t0 = haxe.Timer.stamp();
        for (k in 0...FRAMES)
            frame(k);
        var t1 = haxe.Timer.stamp();
        js.Syntax.code("console.log('frames 300 seconds ' + {0})", t1 - t0);
        #else
        flash.Lib.current.addChild(root);
        flash.Lib.current.addEventListener(flash.events.Event.ENTER_FRAME, function(_) {
            #if !base
            if (n < FRAMES) frame(n++);
            #end
        });
        #end
    }
}
