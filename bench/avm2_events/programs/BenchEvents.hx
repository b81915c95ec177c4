// Dispatches COUNT events to two listeners on one dispatcher.
import flash.events.Event;
import flash.events.EventDispatcher;

class BenchEvents {
    static inline var COUNT = #if base 0 #else 100000 #end;

    static function main() {
        var d = new EventDispatcher();
        var hits = 0;
        d.addEventListener("x", function(e:Event) hits++);
        d.addEventListener("x", function(e:Event) hits++);
        for (i in 0...COUNT) d.dispatchEvent(new Event("x"));
        flash.Lib.trace("events " + hits);
    }
}
