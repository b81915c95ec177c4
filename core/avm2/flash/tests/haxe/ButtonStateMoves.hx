// A SimpleButton's state objects taken into other containers by addChild,
// and then let go by the button: the state setters with a new object or
// null, and `enabled = false`, which shows up again. Each case then adds
// the state to a third container and says where it is. A state the button
// still holds ("kept") is let go as before.
import flash.display.DisplayObject;
import flash.display.SimpleButton;
import flash.display.Sprite;

class ButtonStateMoves {
    static function say(s:String) flash.Lib.trace(s);

    static function named(n:String):Sprite {
        var s = new Sprite();
        s.name = n;
        s.graphics.beginFill(0x336699);
        s.graphics.drawRect(0, 0, 10, 10);
        return s;
    }

    static function where(o:DisplayObject):String return o.parent == null ? "null" : o.parent.name;

    static function report(label:String, s:DisplayObject, b:SimpleButton, c2:Sprite, c3:Sprite) {
        say(label + ": parent " + where(s) + " c2 " + c2.numChildren + " " + c2.contains(s) + " c3 " + c3.numChildren
            + " " + c3.contains(s) + " up " + (b.upState == s) + " over " + (b.overState == s)
            + " first " + (c2.numChildren > 0 && c2.getChildAt(0) == s));
    }

    static function run(label:String, slot:String, move:Bool, letGo:SimpleButton->Void) {
        var root = flash.Lib.current;
        var up = named("up"), over = named("over");
        var b = new SimpleButton(up, over, null, null);
        root.addChild(b);
        var s = slot == "up" ? up : over;
        var c2 = named("c2"), c3 = named("c3");
        root.addChild(c2);
        root.addChild(c3);
        if (move) c2.addChild(s);
        s.addEventListener("removed", function(_) say(label + " heard removed"));
        report(label + " moved", s, b, c2, c3);
        letGo(b);
        report(label + " let go", s, b, c2, c3);
        c3.addChild(s);
        report(label + " in c3", s, b, c2, c3);
        try {
            c2.removeChild(s);
            report(label + " out of c2", s, b, c2, c3);
        } catch (e:flash.errors.ArgumentError) {
            say(label + " not in c2: error " + e.errorID);
        }
    }

    static function main() {
        run("kept", "up", false, function(b) b.upState = named("up2"));
        run("upState new", "up", true, function(b) b.upState = named("up2"));
        run("upState null", "up", true, function(b) b.upState = null);
        run("overState new", "over", true, function(b) b.overState = named("over2"));
        run("disabled", "over", true, function(b) b.enabled = false);
        run("disabled up", "up", true, function(b) b.enabled = false);
    }
}
