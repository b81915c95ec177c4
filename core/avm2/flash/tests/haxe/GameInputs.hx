// GameInput objects made before and after devices come: "deviceAdded" for
// each device, "change" of an enabled device's control, "deviceRemoved".
import flash.events.Event;
import flash.events.GameInputEvent;
import flash.ui.GameInput;
import flash.ui.GameInputControl;

class GameInputs {
    static var keep:Array<GameInput> = [];

    static function out(s:String) flash.Lib.trace(s);

    static function listen(g:GameInput, who:String) {
        keep.push(g);
        g.addEventListener(GameInputEvent.DEVICE_ADDED, function(e:GameInputEvent) {
            var d = e.device;
            out(who + " added " + d.id + " " + d.name + " controls " + d.numControls + " devices " + GameInput.numDevices
                + " enabled " + d.enabled);
            // Only A is enabled: a disabled device updates its values without "change".
            if (who != "first" || d.id != "A") return;
            d.enabled = true;
            var c:GameInputControl = d.getControlAt(0);
            out("control " + c.id + " " + c.minValue + ".." + c.maxValue + " at " + c.value + " of " + (c.device == d));
            c.addEventListener(Event.CHANGE, function(_) out("change " + d.id + " " + c.id + " " + c.value));
        });
        g.addEventListener(GameInputEvent.DEVICE_REMOVED, function(e:GameInputEvent) {
            out(who + " removed " + e.device.id + " enabled " + e.device.enabled + " devices " + GameInput.numDevices);
        });
    }

    static function main() {
        var root = flash.Lib.current;
        listen(new GameInput(), "first");
        var frames = 0;
        root.addEventListener("enterFrame", function(_) {
            frames++;
            if (frames == 3) listen(new GameInput(), "late");
        });
    }
}
