// SimpleButtons made by script in a movie built around this program: one of
// four state Sprites ("four", at 0,0) and one of the class the movie's
// SymbolClass binds to a DefineButton2 ("linked", at 50,0); a click on
// "four" disables it. Also the states of buttons made without arguments and
// the automatic names of two buttons made one after the other.
import flash.display.DisplayObject;
import flash.display.Shape;
import flash.display.SimpleButton;
import flash.display.Sprite;

class LinkedButton extends SimpleButton {
    public function new() {
        super();
    }
}

class SimpleButtons {
    static function say(s:String) flash.Lib.trace(s);

    static function kind(o:DisplayObject):String {
        if (o == null) return "null";
        if (Std.isOfType(o, SimpleButton)) return "SimpleButton";
        if (Std.isOfType(o, Sprite)) return "Sprite";
        if (Std.isOfType(o, Shape)) return "Shape";
        return "DisplayObject";
    }

    static function square(color:Int):Sprite {
        var s = new Sprite();
        s.graphics.beginFill(color);
        s.graphics.drawRect(0, 0, 20, 20);
        return s;
    }

    static function main() {
        var root = flash.Lib.current;
        var empty = new SimpleButton();
        say("empty " + kind(empty.upState) + " " + kind(empty.overState) + " " + kind(empty.downState) + " "
            + kind(empty.hitTestState));
        var first = new SimpleButton();
        var second = new SimpleButton();
        say("names " + first.name + " " + second.name);
        var up = square(0xFF0000);
        var only = new SimpleButton(up, null, null, null);
        only.overState = null;
        say("only up " + (only.upState == up) + " " + kind(only.overState) + " " + kind(only.downState) + " "
            + kind(only.hitTestState));

        var four = new SimpleButton(square(0xFF0000), square(0x00FF00), square(0x0000FF), square(0));
        four.name = "four";
        root.addChild(four);
        four.addEventListener("click", function(_) {
            four.enabled = false;
            say("disabled " + four.enabled);
        });

        var linked = new LinkedButton();
        linked.name = "linked";
        linked.x = 50;
        root.addChild(linked);
        say("linked " + Std.isOfType(linked, LinkedButton) + " " + kind(linked.upState) + " " + kind(linked.overState)
            + " " + kind(linked.downState) + " " + kind(linked.hitTestState));
        for (t in ["mouseOver", "mouseDown", "mouseUp", "click", "mouseOut"]) {
            four.addEventListener(t, function(_) say("four heard " + t));
            linked.addEventListener(t, function(_) say("linked heard " + t));
        }
    }
}
