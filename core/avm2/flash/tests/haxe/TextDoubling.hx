// A text doubled until the memory ceiling refuses the next buffer: each
// `s + s` asks for its buffer before it is made, so the loop ends in a caught
// #1000 near the ceiling, not after a 1 GiB text made past it; the text can
// still grow by a little, and the next frame runs.
import flash.events.Event;

class TextDoubling {
    static function out(s:String) flash.Lib.trace(s);

    static var s = "0123456789abcdef";

    static function main() {
        var doublings = 0;
        try {
            while (true) {
                s = s + s;
                doublings++;
            }
        } catch (e:flash.errors.Error) {
            out("caught " + e.errorID + " after " + doublings + " " + s.length);
        }
        var n:Dynamic = 7;
        try {
            s = s + n;
            out("added " + s.length);
        } catch (e:flash.errors.Error) {
            out("caught " + e.errorID + " " + s.length);
        }
        flash.Lib.current.addEventListener(Event.ENTER_FRAME, next);
    }

    static function next(_:Event) {
        flash.Lib.current.removeEventListener(Event.ENTER_FRAME, next);
        s = null;
        out("next");
    }
}
