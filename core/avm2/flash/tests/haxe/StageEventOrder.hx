// Which objects of a script-built tree hear "addedToStage" and
// "removedFromStage", in order, as the tree joins and leaves the stage:
// listeners on its root or a leaf, capture listeners, listeners a handler
// adds or a handler's removal of a child during the walk, weak listeners,
// listeners removed again, and a listening subtree moved into a quiet one.
// Each case builds root [a [a1, a2], b [b1], q [q1 [q11, q12], q2]].
import flash.display.DisplayObject;
import flash.display.Sprite;
import flash.events.Event;

class StageEventOrder {
    static var heard:Array<String> = [];
    static var nodes:Map<String, Sprite>;
    // Keeps the weak listener's function alive.
    static var kept:Event->Void;

    static function out(s:String) flash.Lib.trace(s);

    static function hear(e:Event) {
        var at = e.currentTarget == flash.Lib.current.stage ? "stage" : cast(e.currentTarget, DisplayObject).name;
        var t = cast(e.target, DisplayObject).name;
        heard.push((e.type == Event.ADDED_TO_STAGE ? "+" : "-") + t + (at == t ? "" : "@" + at));
    }

    static function build() {
        nodes = new Map();
        function make(name:String, parent:Sprite) {
            var s = new Sprite();
            s.name = name;
            nodes.set(name, s);
            if (parent != null) parent.addChild(s);
            return s;
        }
        var root = make("root", null);
        var a = make("a", root);
        make("a1", a);
        make("a2", a);
        make("b1", make("b", root));
        var q = make("q", root);
        var q1 = make("q1", q);
        make("q11", q1);
        make("q12", q1);
        make("q2", q);
        return root;
    }

    static function listen(name:String, capture = false, weak = false, ?f:Event->Void) {
        var s = nodes.get(name);
        var fn = f == null ? hear : f;
        s.addEventListener(Event.ADDED_TO_STAGE, fn, capture, 0, weak);
        s.addEventListener(Event.REMOVED_FROM_STAGE, fn, capture, 0, weak);
    }

    static function unlisten(name:String, capture = false) {
        var s = nodes.get(name);
        s.removeEventListener(Event.ADDED_TO_STAGE, hear, capture);
        s.removeEventListener(Event.REMOVED_FROM_STAGE, hear, capture);
    }

    // Adds the tree to the stage and takes it off again, twice: the second
    // round shows what stays after the first.
    static function run(name:String, root:Sprite) {
        var stage = flash.Lib.current;
        for (round in 0...2) {
            heard = [];
            stage.addChild(root);
            stage.removeChild(root);
            out(name + (round == 0 ? "" : " again") + ": " + heard.join(" "));
        }
    }

    static function main() {
        run("none", build());

        var r = build();
        listen("root");
        run("on the root", r);

        r = build();
        listen("b1");
        run("on a leaf", r);

        r = build();
        listen("q12");
        listen("a2");
        run("on two leaves", r);

        r = build();
        listen("root", true);
        run("capture on the root", r);

        r = build();
        listen("q", true);
        listen("a1");
        run("capture on q", r);

        // A handler of a gives b1 and q11 listeners: the walk reaches them.
        r = build();
        listen("a", false, false, function(e:Event) {
            hear(e);
            if (e.type == Event.ADDED_TO_STAGE && !nodes.get("b1").hasEventListener(Event.ADDED_TO_STAGE)) {
                listen("b1");
                listen("q11");
            }
        });
        run("added by a handler", r);

        // A handler of a gives the root a capture listener.
        r = build();
        listen("a", false, false, function(e:Event) {
            hear(e);
            if (e.type == Event.ADDED_TO_STAGE && !nodes.get("root").hasEventListener(Event.ADDED_TO_STAGE))
                listen("root", true);
        });
        run("capture added by a handler", r);

        // A handler of a takes b out of the tree; b1 listens.
        r = build();
        listen("b1");
        listen("a", false, false, function(e:Event) {
            hear(e);
            var b = nodes.get("b");
            if (e.type == Event.ADDED_TO_STAGE && b.parent != null) b.parent.removeChild(b);
        });
        run("child removed by a handler", r);

        // A handler of a moves b1 under q2, ahead of the walk.
        r = build();
        listen("b1");
        listen("a", false, false, function(e:Event) {
            hear(e);
            var b1 = nodes.get("b1");
            if (e.type == Event.ADDED_TO_STAGE && b1.parent == nodes.get("b")) nodes.get("q2").addChild(b1);
        });
        run("child moved by a handler", r);

        // A handler of a takes its own listener off: heard once.
        r = build();
        listen("a2");
        listen("a", false, false, function(e:Event) {
            hear(e);
            unlisten("a2");
        });
        run("removed by a handler", r);

        r = build();
        kept = hear;
        listen("q11", false, true, kept);
        run("weak on a leaf", r);

        r = build();
        listen("b1");
        listen("q2");
        unlisten("b1");
        run("one of two removed", r);

        // The listening leaf moves into the quiet subtree between rounds.
        r = build();
        listen("a1");
        var stage = flash.Lib.current;
        heard = [];
        stage.addChild(r);
        stage.removeChild(r);
        nodes.get("q12").addChild(nodes.get("a1"));
        stage.addChild(r);
        stage.removeChild(r);
        out("moved into the quiet subtree: " + heard.join(" "));

        // A capture listener on the stage hears every object.
        r = build();
        flash.Lib.current.stage.addEventListener(Event.ADDED_TO_STAGE, hear, true);
        heard = [];
        stage.addChild(r);
        stage.removeChild(r);
        flash.Lib.current.stage.removeEventListener(Event.ADDED_TO_STAGE, hear, true);
        stage.addChild(r);
        stage.removeChild(r);
        out("capture on the stage: " + heard.join(" "));
        out("done");
    }
}
