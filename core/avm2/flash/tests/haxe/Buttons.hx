// A timeline button of the movie around this program (name "btn"): its
// states as the player built them, the pointer events it hears, its states
// replaced by script; and a SimpleButton made by script.
import flash.display.DisplayObject;
import flash.display.DisplayObjectContainer;
import flash.display.Shape;
import flash.display.SimpleButton;
import flash.display.Sprite;

class Buttons {
    static function out(s:String) flash.Lib.trace(s);

    static function kind(o:DisplayObject):String {
        if (o == null) return "null";
        if (Std.isOfType(o, SimpleButton)) return "SimpleButton";
        if (Std.isOfType(o, Sprite)) return "Sprite";
        if (Std.isOfType(o, Shape)) return "Shape";
        return "DisplayObject";
    }

    static function main() {
        var root = flash.Lib.current;
        var frames = 0;
        root.addEventListener("enterFrame", function(_) {
            frames++;
            if (frames != 2) return;
            var b:SimpleButton = cast root.getChildByName("btn");
            out("button " + kind(b) + " enabled " + b.enabled + " hand " + b.useHandCursor + " menu " + b.trackAsMenu);
            out("states " + kind(b.upState) + " " + kind(b.overState) + " " + kind(b.downState) + " "
                + kind(b.hitTestState));
            var down:DisplayObjectContainer = cast b.downState;
            out("down holds " + down.numChildren);
            for (t in ["mouseOver", "mouseDown", "mouseUp", "mouseOut", "click"])
                b.addEventListener(t, function(e) out("heard " + t));
            var u = new Sprite();
            var h = new Shape();
            var made = new SimpleButton(u, null, null, h);
            out("made " + (made.upState == u) + " " + (made.overState == null) + " " + (made.hitTestState == h)
                + " enabled " + made.enabled);
            var o = new Shape();
            root.addChild(o);
            b.overState = o;
            out("replaced " + (b.overState == o) + " left its container " + (o.parent == null));
            b.overState = b.overState;
            out("same again " + (b.overState == o));
        });
    }
}
