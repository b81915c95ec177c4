// Event and EventDispatcher as scripts see them in the player: the event
// record, listener order and registration rules, re-dispatch, and the frame
// events the document object hears.
import flash.events.Event;
import flash.events.EventDispatcher;

class Custom extends Event {
    public function new(t:String) {
        super(t, true, false);
    }
}

class PlayerEvents {
    static function out(s:String) flash.Lib.trace(s);

    static function main() {
        var e = new Event("x", true);
        out(e.toString());
        out("target " + (e.target == null) + " current " + (e.currentTarget == null) + " phase " + e.eventPhase);
        out("type " + new Event(null).type);
        e.preventDefault();
        var c = new Event("c", false, true);
        c.preventDefault();
        out("prevented " + e.isDefaultPrevented() + " " + c.isDefaultPrevented());
        var k:Event = new Custom("k").clone();
        out("clone " + Std.isOfType(k, Custom) + " " + k.type + " " + k.bubbles + " " + k.cancelable);

        var d = new EventDispatcher();
        var order = [];
        var a = function(_) order.push("0a");
        d.addEventListener("t", a);
        d.addEventListener("t", function(_) order.push("10"), false, 10);
        d.addEventListener("t", function(_) order.push("-3"), false, -3);
        d.addEventListener("t", function(_) order.push("0b"));
        d.addEventListener("t", a, false, 5);
        d.dispatchEvent(new Event("t"));
        out("order " + order.join(","));

        var calls = 0;
        var g = function(_) calls++;
        d.addEventListener("u", g, true);
        d.addEventListener("u", g, false);
        d.removeEventListener("u", g, true);
        out("has u " + d.hasEventListener("u") + " will u " + d.willTrigger("u"));
        d.dispatchEvent(new Event("u"));
        d.removeEventListener("u", g);
        out("u calls " + calls + " has u " + d.hasEventListener("u"));
        d.removeEventListener("never", g);
        out("has never " + d.hasEventListener("never"));
        d.addEventListener(null, g);
        out("has null " + d.hasEventListener("null"));

        // A second dispatch of the same event sends a clone.
        var seen:Array<Event> = [];
        d.addEventListener("r", function(ev:Event) seen.push(ev));
        var r = new Event("r");
        out("dispatch " + d.dispatchEvent(r) + " " + d.dispatchEvent(r));
        out("first is r " + (seen[0] == r) + " second is r " + (seen[1] == r) + " target " + (seen[1].target == d));

        // The stronger stop stays; the listener after it never runs.
        var stops = [];
        d.addEventListener("s", function(ev:Event) {
            stops.push("first");
            ev.stopImmediatePropagation();
            ev.stopPropagation();
        });
        d.addEventListener("s", function(_) stops.push("second"));
        d.dispatchEvent(new Event("s"));
        out("stops " + stops.join(","));

        var cancel = new Event("v", false, true);
        d.addEventListener("v", function(ev:Event) ev.preventDefault());
        out("dispatch cancelled " + d.dispatchEvent(cancel));

        try {
            d.addEventListener("t", null);
        } catch (err:flash.errors.Error) {
            out("null listener " + err.errorID + " " + err.message);
        }

        // Registered twice: each frame event once a frame.
        var f = flash.Lib.current;
        var tell = function(ev:Event) out("frame " + ev.type + " " + (ev.target == f) + " " + ev.eventPhase);
        for (t in ["enterFrame", "frameConstructed", "exitFrame"]) {
            f.addEventListener(t, tell);
            f.addEventListener(t, function(_) {});
        }
        out("main done");
    }
}
