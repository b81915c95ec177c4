// Timeline buttons around this program: a movie-clip up state's first frame
// run while the button is constructed, a button bound to its own class, and
// a state set by script before the first frame ends.
import flash.display.MovieClip;
import flash.display.Shape;
import flash.display.SimpleButton;

class UpClip extends MovieClip {
    public function new() {
        super();
        addFrameScript(0, function() ButtonFrames.out("up script"));
    }
}

class LinkedButton extends SimpleButton {
    public function new() {
        super();
        ButtonFrames.out("LinkedButton constructed, up " + (upState != null));
    }
}

class ButtonFrames {
    public static function out(s:String) flash.Lib.trace(s);

    static function main() {
        var root = flash.Lib.current;
        root.loaderInfo.addEventListener("complete", function(_) out("complete"));
        for (t in ["enterFrame", "frameConstructed", "exitFrame"])
            root.addEventListener(t, function(_) out(t + " " + root.currentFrame));
        // Once the root is constructed, a button whose shown state is given
        // (its small frame broadcasts frameConstructed again).
        var making = false;
        root.addEventListener("frameConstructed", function(_) {
            if (making) return;
            making = true;
            var made = new SimpleButton(new Shape());
            out("made " + (made.upState != null));
        });
        root.addEventListener("enterFrame", function(_) {
            var b = root.getChildByName("btn");
            if (root.currentFrame != 3) return;
            out("btn " + (Std.isOfType(b, LinkedButton) ? "LinkedButton" : Std.isOfType(b, SimpleButton) ? "SimpleButton" : "other"));
        });
        // Kept for the SymbolClass tags of the movies around the program.
        var keep:Array<Class<Dynamic>> = [UpClip, LinkedButton];
    }
}
