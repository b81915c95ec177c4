// A field's htmlText of 4 million characters read once, the field then
// emptied; a thousand times its text and a short tail, each read whole and
// kept: the memory ceiling ends the loop with a caught #1000, and the next
// frame runs.
import flash.events.Event;
import flash.text.TextField;

class FieldJoins {
    static function out(s:String) flash.Lib.trace(s);

    static var kept:Array<String> = [];

    static function main() {
        var field = new TextField();
        flash.Lib.current.addChild(field);
        var s = "x";
        for (i in 0...22)
            s += s;
        field.text = s;
        var page = field.htmlText;
        field.text = "";
        try {
            for (i in 0...1000) {
                var t = page + "<p>x</p>";
                if (t.indexOf("z") >= 0) out("found");
                kept.push(t);
            }
            out("unreached");
        } catch (e:flash.errors.Error) {
            out("caught " + e.errorID);
        }
        kept = [];
        flash.Lib.current.addEventListener(Event.ENTER_FRAME, next);
    }

    static function next(_:Event) {
        flash.Lib.current.removeEventListener(Event.ENTER_FRAME, next);
        out("next " + kept.length);
    }
}
