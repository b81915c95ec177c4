// gotoAndStop by number, numeric text, label and scene on a ten-frame root
// with two scenes (the movie is rebuilt around this program by scened.py).
class GotoScenes {
    static function out(s:String) {
        flash.Lib.trace(s);
    }

    static function at(what:String, f:Void->Void) {
        var root = flash.Lib.current;
        try {
            f();
            var scene:String = root.currentScene.name;
            var label:String = root.currentLabel;
            out(what + ": " + root.currentFrame + " " + scene + " " + label);
        } catch (e:flash.errors.Error) {
            var m:String = e.message;
            out(what + ": " + m);
        }
    }

    static function main() {
        var root = flash.Lib.current;
        var d:Dynamic = root;
        at("start", function() {});
        at("3", function() root.gotoAndStop(3));
        at("3 in Main", function() root.gotoAndStop(3, "Main"));
        at("2 in the current scene", function() root.gotoAndStop(2));
        at("text 4", function() d.gotoAndStop(" 4 ", "Intro"));
        at("label loop", function() root.gotoAndStop("loop"));
        at("label end in Main", function() root.gotoAndStop("end", "Main"));
        at("label main in Intro", function() root.gotoAndStop("main", "Intro"));
        at("label in Outro", function() root.gotoAndStop("end", "Outro"));
        at("missing label", function() root.gotoAndStop("missing"));
        at("2.5", function() d.gotoAndStop(2.5));
        at("0", function() root.gotoAndStop(0));
        at("nextScene", function() root.nextScene());
        at("prevScene", function() root.prevScene());
        var names = [];
        var scenes:Array<flash.display.Scene> = root.scenes;
        for (s in scenes) {
            var labels = [];
            var list:Array<flash.display.FrameLabel> = s.labels;
            for (l in list) labels.push(l.name + "@" + l.frame);
            names.push(s.name + "/" + s.numFrames + "[" + labels.join(",") + "]");
        }
        out("scenes " + names.join(" ") + " total " + root.totalFrames);
    }
}
