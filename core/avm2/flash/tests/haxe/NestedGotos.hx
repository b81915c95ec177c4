// Frame scripts of three nested clips (Top holds Mid, Mid holds Leaf; the
// test builds their three-frame timelines) that goto each other from inside
// their scripts. The case is the class the movie links to Top's symbol;
// every script traces its clip, frame and where the clips stand.
import flash.display.MovieClip;

class Level extends MovieClip {
    var tag:String;

    public function new(tag:String) {
        super();
        this.tag = tag;
        if (NestedGotos.clips == null) NestedGotos.clips = new Map();
        NestedGotos.clips.set(tag, this);
        addFrameScript(0, function() step(1), 1, function() step(2), 2, function() step(3));
    }

    function step(frame:Int) {
        NestedGotos.out(tag + frame + " at " + NestedGotos.where());
        NestedGotos.act(tag + frame);
    }
}

class Top extends Level {
    public function new() {
        super("T");
        NestedGotos.kase = Type.getClassName(Type.getClass(this)).substr(4).toLowerCase();
    }
}

// The cases, one class each.
@:keep class CaseUp extends Top {}
@:keep class CaseDown extends Top {}
@:keep class CaseSelf extends Top {}
@:keep class CaseSame extends Top {}
@:keep class CaseStray extends Top {}
@:keep class CaseOrphan extends Top {}

@:keep
class Mid extends Level {
    public function new() super("M");
}

@:keep
class Leaf extends Level {
    public function new() super("L");
}

// A Leaf made by a script: its frame script is owed until a construct pass.
// The orphan case makes three, named A, B and C.
@:keep
class Stray extends Level {
    public static var names:Array<String> = null;

    public function new() super(names != null && names.length > 0 ? names.shift() : "S");
}

class NestedGotos {
    // Set as the clips are made, before the document's own code runs.
    public static var clips:Map<String, MovieClip>;
    public static var kase = "";
    static var gotos = 0;

    public static function out(s:String) flash.Lib.trace(s);

    public static function where():String {
        var s = "";
        for (t in ["T", "M", "L", "S", "A", "B", "C"])
            if (clips != null && clips.exists(t)) s += t + clips.get(t).currentFrame;
        return s;
    }

    // Each clip's goto, at most twelve in a run so no case loops.
    static function go(t:String, frame:Int, play:Bool) {
        if (++gotos > 12) return;
        out("  " + t + (play ? ".gotoAndPlay(" : ".gotoAndStop(") + frame + ")");
        if (play) clips.get(t).gotoAndPlay(frame) else clips.get(t).gotoAndStop(frame);
        out("  back in " + where());
    }

    public static function act(at:String) {
        var root = flash.Lib.current;
        switch (kase + " " + at) {
            // The innermost script moves the outermost clip, then the middle one.
            case "up L1": go("T", 2, false);
            case "up T2": go("M", 3, false);
            case "up M3": go("L", 2, true);
            // Each script moves the level below it.
            case "down T1": go("M", 2, true);
            case "down M2": go("L", 3, false);
            case "down L3": go("T", 3, false);
            // Each clip moves itself, from inside its own script.
            case "self T1": go("T", 2, false);
            case "self M1": go("M", 3, true);
            case "self L1": go("L", 2, false);
            case "self L2": go("M", 1, false);
            // A goto to the frame the clip is on: an inner frame without a move.
            case "same L1": go("T", 1, false);
            case "same M1": go("M", 1, true);
            case "same T1": go("L", 3, false);
            // A script-made clip joins the root, then gotos nest beside it.
            case "stray T1":
                var s = new Stray();
                root.addChild(s);
                s.stop();
                go("M", 2, false);
            case "stray M2": go("L", 3, true);
            case "stray L3": go("S", 1, false);
            case "stray S1": go("T", 3, false);
            // Script-made clips beside the gotos: A and C stay without a
            // parent, B is put on the root, then taken off and moved.
            case "orphan T1":
                Stray.names = ["A", "B", "C"];
                var a = new Stray(), b = new Stray(), c = new Stray();
                a.stop();
                c.stop();
                b.stop();
                root.addChild(b);
                go("M", 2, false);
            case "orphan M2":
                root.removeChild(clips.get("B"));
                go("B", 2, false);
            case "orphan B2": go("L", 3, false);
            default:
        }
    }

    static function main() {
        var root = flash.Lib.current;
        root.addEventListener("exitFrame", function(_) out("exitFrame " + where()));
        out("document constructed");
    }
}
