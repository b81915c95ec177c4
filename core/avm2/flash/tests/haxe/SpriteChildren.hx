// Linked Sprite classes of a movie whose frames the test builds: an Outer
// symbol whose first frame holds an Inner child. The Sprite constructor
// constructs the timeline children, so Outer sees its Inner object right
// after super(), whether the timeline places Outer or a script makes it.
import flash.display.Sprite;

@:keep
class Inner extends Sprite {
    public function new() {
        super();
        SpriteChildren.out("Inner constructed, parent " + (parent == null ? "none" : Std.isOfType(parent, Outer) ? "an Outer" : parent.name));
    }
}

@:keep
class Outer extends Sprite {
    public function new() {
        SpriteChildren.out("Outer before super");
        super();
        var child = getChildByName("inner");
        SpriteChildren.out("Outer after super: " + numChildren + " child, an Inner " + Std.isOfType(child, Inner));
    }
}

class SpriteChildren {
    public static function out(s:String) flash.Lib.trace(s);

    static function main() {
        var root = flash.Lib.current;
        root.addFrameScript(1, function() {
            var outer = root.getChildByName("outer");
            out("frame 2: outer is an Outer " + Std.isOfType(outer, Outer));
            // Made by script: the bound symbol's first frame, its child
            // constructed inside super() too.
            var made = new Outer();
            out("made " + made.numChildren);
        });
    }
}
