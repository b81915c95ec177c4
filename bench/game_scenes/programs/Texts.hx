import flash.display.Sprite;
import flash.events.Event;
import flash.text.TextField;
import flash.text.TextFormat;
import flash.Lib;

// Scene d: COUNT device-font TextFields (_sans 14) whose numbers change every
// frame. Traces when the fields were made and when the first enterFrame came, then the frames made and getTimer()
// each second.
class Texts extends Sprite {
    var items:Array<TextField> = [];
    var frames = 0;
    var last = 0;

    static function main() {
        Lib.current.addChild(new Texts());
    }

    function new() {
        super();
        var count = 300;
        var p = Lib.current.loaderInfo.parameters;
        if (p.count != null) count = Std.parseInt(p.count);
        var start = Lib.getTimer();
        var format = new TextFormat("_sans", 14, 0x102040);
        for (i in 0...count) {
            var t = new TextField();
            t.defaultTextFormat = format;
            t.width = 80;
            t.height = 22;
            t.x = (i % 15) * 85;
            t.y = Std.int(i / 15) * 34;
            t.text = "n " + i;
            items.push(t);
            addChild(t);
        }
        last = Lib.getTimer();
        Lib.trace("fields made at " + start);
        addEventListener(Event.ENTER_FRAME, step);
    }

    function step(_) {
        for (i in 0...items.length) items[i].text = "n " + (frames * 7 + i);
        frames++;
        var now = Lib.getTimer();
        if (frames == 1) Lib.trace("first frame at " + now);
        if (now - last >= 1000) {
            Lib.trace("frames " + frames + " time " + now);
            last = now;
        }
    }
}
