// Children of a button's state sprite (a DefineButton2 of two records, built
// around this program) that scripts take away while the button builds its
// states: a Taker puts itself into a holder from its constructor, an
// AddedTaker moves its state sprite into a holder when it hears "added".
// Then each object is added to a second holder, and the program says where
// everything is.
import flash.display.DisplayObject;
import flash.display.SimpleButton;
import flash.display.Sprite;

class Taker extends Sprite {
    public function new() {
        super();
        ButtonStateTakers.holder.addChild(this);
    }
}

class AddedTaker extends Sprite {
    public function new() {
        super();
        addEventListener("added", function(e) {
            if (e.target == this && parent != null && parent.parent == null) ButtonStateTakers.holder.addChild(parent);
        });
    }
}

class TakerButton extends SimpleButton {}
class AddedTakerButton extends SimpleButton {}

class ButtonStateTakers {
    public static var holder:Sprite;

    static function say(s:String) flash.Lib.trace(s);

    static function where(o:DisplayObject, state:Sprite):String
        return o == null ? "none" : o.parent == null ? "null" : o.parent == state ? "state" : o.parent.name;

    static function named(n:String):Sprite {
        var s = new Sprite();
        s.name = n;
        flash.Lib.current.addChild(s);
        return s;
    }

    static function report(label:String, o:DisplayObject, state:Sprite, h:Sprite, h2:Sprite) {
        say(label + ": parent " + where(o, state) + " holder " + h.numChildren + " " + h.contains(o) + " holder2 "
            + h2.numChildren + " " + h2.contains(o) + " state " + state.numChildren);
    }

    static function take(label:String, make:Void->SimpleButton, taken:(SimpleButton, Sprite) -> DisplayObject) {
        holder = named(label + " holder");
        var h = holder, h2 = named(label + " holder2");
        var b = make();
        var up:Sprite = cast b.upState;
        var o = taken(b, h);
        report(label + " built", o, up, h, h2);
        h2.addChild(o);
        report(label + " in holder2", o, up, h, h2);
    }

    static function main() {
        take("taker", function() return new TakerButton(), function(b, h) return h.numChildren > 0 ? h.getChildAt(0) : null);
        take("added", function() return new AddedTakerButton(), function(b, h) return b.upState);
    }
}
