// The document of a multi-frame movie (the test builds the frames around
// this program's ABC): frame scripts registered by addFrameScript, beside
// the frame events and a timeline child placed on frame 2.
import flash.display.MovieClip;
import flash.events.Event;

@:keep
class Kid extends MovieClip {
    public function new() {
        super();
        FrameScripts.out("Kid constructed");
    }
}

class FrameScripts {
    public static function out(s:String) flash.Lib.trace(s);

    static var frames = 0;

    static function main() {
        var root = flash.Lib.current;
        for (t in ["enterFrame", "frameConstructed", "exitFrame"])
            root.addEventListener(t, function(e:Event) {
                out(e.type + " " + root.currentFrame);
                // On frame 3, a script for the frame the clip is on now.
                if (t == "frameConstructed" && root.currentFrame == 3 && frames == 0) {
                    frames = 1;
                    root.addFrameScript(2, function() out("script 3, added on its frame"));
                }
                // Stopped on frame 4: a new script for it runs once more.
                if (t == "enterFrame" && frames == 2) {
                    frames = 3;
                    root.addFrameScript(3, function() out("script 4 again"));
                }
            });
        root.addFrameScript(0, function() out("script 1"), 1, function() {
            out("script 2 sees kid " + (root.getChildByName("kid") != null));
        }, 3, function() {
            out("script 4 stops");
            frames = 2;
            root.stop();
        });
        out("document constructed");
    }
}
