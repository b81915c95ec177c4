// Dispatch order over a three-level chain (root, mid, leaf sprites):
// priorities, capture then target then bubble, stopPropagation against
// stopImmediatePropagation, listeners added and removed during dispatch, a
// throwing listener. The "T " section uses one dispatcher and only what the
// target phase does; node's EventTarget runs the same steps (events.js).
import flash.display.Sprite;
import flash.events.Event;
import flash.events.EventDispatcher;

class Node extends Sprite {
    public var label:String;

    public function new(l:String) {
        super();
        label = l;
    }
}

class Events {
    static var log:Array<String> = [];

    static function say(s:String) flash.Lib.trace(s);

    static function phaseName(e:Event):String {
        var p:Int = cast e.eventPhase;
        return switch (p) {
            case 1: "capture";
            case 2: "target";
            default: "bubble";
        }
    }

    static function chain() {
        var root = new Node("root");
        var mid = new Node("mid");
        var leaf = new Node("leaf");
        root.addChild(mid);
        mid.addChild(leaf);
        for (s in [root, mid, leaf]) {
            var n = s.label;
            s.addEventListener("go", function(e:Event) say("C " + n + " capture " + phaseName(e)), true);
            s.addEventListener("go", function(e:Event) say("C " + n + " p0 " + phaseName(e)));
            s.addEventListener("go", function(e:Event) say("C " + n + " p10 " + phaseName(e)), false, 10);
            s.addEventListener("go", function(e:Event) say("C " + n + " p-5 " + phaseName(e)), false, -5);
        }
        say("-- bubbling");
        leaf.dispatchEvent(new Event("go", true));
        say("-- not bubbling");
        leaf.dispatchEvent(new Event("go", false));

        // Target and current target as the event moves.
        var e2 = new Event("who", true);
        for (s in [root, mid, leaf]) {
            var n = s.label;
            s.addEventListener("who", function(e:Event) {
                say("W " + n + " target=" + (cast e.target : Node).label + " current="
                    + (cast e.currentTarget : Node).label);
            });
        }
        leaf.dispatchEvent(e2);

        // stopPropagation on mid's capture: mid's other capture listener runs,
        // nothing further down or up.
        for (s in [root, mid, leaf]) {
            var n = s.label;
            s.addEventListener("sp", function(e:Event) say("S " + n + " " + phaseName(e) + " a"), true);
            s.addEventListener("sp", function(e:Event) say("S " + n + " " + phaseName(e) + " b"), true);
            s.addEventListener("sp", function(e:Event) say("S " + n + " " + phaseName(e)));
        }
        mid.addEventListener("sp", function(e:Event) {
            say("S mid stops");
            e.stopPropagation();
        }, true, 5);
        leaf.dispatchEvent(new Event("sp", true));

        // stopImmediatePropagation on the leaf: its later listeners and the
        // bubbling phase are skipped.
        for (s in [root, mid, leaf]) {
            var n = s.label;
            s.addEventListener("si", function(e:Event) say("I " + n + " " + phaseName(e) + " a"));
            s.addEventListener("si", function(e:Event) say("I " + n + " " + phaseName(e) + " b"));
        }
        leaf.addEventListener("si", function(e:Event) {
            say("I leaf stops at once");
            e.stopImmediatePropagation();
        }, false, 1);
        leaf.dispatchEvent(new Event("si", true));

        // A listener on mid adds one to root's bubbling phase (root is
        // collected later, so it hears it) and one to mid itself (already
        // collected, so it does not); another removes root's first listener
        // (not yet collected: it does not hear it).
        var rootFirst = function(e:Event) say("A root first");
        root.addEventListener("add", rootFirst);
        mid.addEventListener("add", function(e:Event) {
            say("A mid adds and removes");
            mid.addEventListener("add", function(e:Event) say("A mid late"));
            root.addEventListener("add", function(e:Event) say("A root late"));
            root.removeEventListener("add", rootFirst);
        });
        leaf.dispatchEvent(new Event("add", true));
        say("-- again");
        leaf.dispatchEvent(new Event("add", true));
    }

    // The target-phase subset, mirrored by events.js.
    static function target() {
        var d = new EventDispatcher();
        var removed:Dynamic = null;
        var f1 = function(e:Event) say("T one");
        d.addEventListener("x", f1);
        d.addEventListener("x", f1);
        d.addEventListener("x", function(e:Event) say("T two"));
        say("T dispatch " + d.dispatchEvent(new Event("x")));
        say("T dispatch " + d.dispatchEvent(new Event("x")));
        d.removeEventListener("x", f1);
        say("T dispatch " + d.dispatchEvent(new Event("x")));

        d.addEventListener("y", function(e:Event) {
            say("T y1 stopPropagation");
            e.stopPropagation();
        });
        d.addEventListener("y", function(e:Event) say("T y2"));
        say("T dispatch " + d.dispatchEvent(new Event("y")));

        d.addEventListener("z", function(e:Event) {
            say("T z1 stopImmediatePropagation");
            e.stopImmediatePropagation();
        });
        d.addEventListener("z", function(e:Event) say("T z2"));
        say("T dispatch " + d.dispatchEvent(new Event("z")));

        d.addEventListener("c", function(e:Event) {
            e.preventDefault();
            say("T c prevented " + e.isDefaultPrevented());
        });
        say("T dispatch " + d.dispatchEvent(new Event("c", false, true)));
        say("T dispatch " + d.dispatchEvent(new Event("c", false, false)));

        var e = new Event("p");
        d.addEventListener("p", function(ev:Event) say("T p phase " + (cast ev.eventPhase : Int) + " same " + (ev.target == d) + " "
            + (ev.currentTarget == d)));
        say("T before " + (e.target == null));
        d.dispatchEvent(e);
        say("T after " + (e.target == d));
        say("T nobody " + d.dispatchEvent(new Event("nobody")));
    }

    // A throwing listener does not stop the next one.
    static function throwing() {
        var d = new EventDispatcher();
        d.addEventListener("t", function(e:Event) {
            say("E first throws");
            throw new flash.errors.Error("boom");
        });
        d.addEventListener("t", function(e:Event) say("E second runs"));
        d.dispatchEvent(new Event("t"));
        say("E after");
    }

    static function main() {
        chain();
        target();
        throwing();
    }
}
