// Objects of a class deep under Sprite (its methods' disp ids count every
// inherited one), each with one of its methods read as a closure and kept:
// each object holds that closure alone, so 100,000 of them stay small.
import flash.display.Sprite;
import flash.events.Event;

class Holder extends Sprite {
    public var n = 0;

    public function new() super();

    public function tick(_:Event) n++;
}

class BoundClosures {
    static function out(s:String) flash.Lib.trace(s);

    static var kept:Array<Dynamic> = [];

    static function main() {
        for (i in 0...100000) {
            var h = new Holder();
            var f:Dynamic = h.tick;
            // The same closure each read, another object's another.
            if (f != h.tick) out("not the same closure at " + i);
            kept.push(f);
        }
        out("made " + kept.length + " " + (kept[0] != kept[1]));
        flash.Lib.current.addEventListener(Event.ENTER_FRAME, next);
    }

    static function next(_:Event) {
        flash.Lib.current.removeEventListener(Event.ENTER_FRAME, next);
        kept = [];
        out("next");
    }
}
