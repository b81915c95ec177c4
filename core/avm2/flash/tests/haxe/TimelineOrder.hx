// The document of a movie whose timeline places and removes a child of
// class Kid (the test builds the frames around this program's ABC): which
// listener hears which display and frame event, in order.
import flash.display.DisplayObject;
import flash.display.MovieClip;
import flash.events.Event;

@:keep
class Kid extends MovieClip {
    public function new() {
        super();
        TimelineOrder.out("Kid constructed " + name);
        for (t in ["added", "addedToStage", "removed", "removedFromStage"])
            addEventListener(t, TimelineOrder.tell);
    }
}

class TimelineOrder {
    public static function out(s:String) flash.Lib.trace(s);

    public static function tell(e:Event) {
        var here = e.currentTarget == flash.Lib.current ? "root" : cast(e.currentTarget, DisplayObject).name;
        out(e.type + " at " + here + " phase " + e.eventPhase + " target " + cast(e.target, DisplayObject).name);
    }

    static function main() {
        var root = flash.Lib.current;
        for (t in ["added", "addedToStage", "removed", "removedFromStage"]) {
            root.addEventListener(t, tell, true);
            root.addEventListener(t, tell);
        }
        for (t in ["enterFrame", "frameConstructed", "exitFrame"])
            root.addEventListener(t, function(e:Event) out(e.type));
        out("document constructed");
    }
}
