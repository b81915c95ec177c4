// Linked Sprite classes of a movie whose frames the test builds: an Outer
// symbol whose first frame holds an Inner child. The Sprite constructor
// constructs the timeline children, so Outer sees its Inner object right
// after super().
import flash.display.Sprite;

@:keep
class Inner extends Sprite {
    public function new() {
        super();
        SpriteChildren.out("Inner constructed, parent " + (parent == null ? "none" : parent.name));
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
            // Made by script: a Sprite of no symbol has no children to construct.
            var made = new Outer();
            out("made " + made.numChildren);
        });
    }
}
