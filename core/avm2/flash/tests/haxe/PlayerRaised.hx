// Listeners on the document for the events the player raises: each prints
// the event's class and the fields its constructor was given.
import flash.events.Event;
import flash.events.FocusEvent;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;

class PlayerRaised {
    static function out(s:String) flash.Lib.trace(s);

    static function main() {
        var root = flash.Lib.current;
        root.addEventListener("keyDown", function(e:KeyboardEvent) {
            out(e.toString());
            out("char " + e.charCode + " key " + e.keyCode + " ctrl " + e.ctrlKey + " alt " + e.altKey + " shift " + e.shiftKey);
            e.preventDefault();
        });
        root.addEventListener("focusIn", function(e:FocusEvent) {
            out(e.toString() + " direction " + untyped e.direction + " related " + (e.relatedObject == null));
        });
        root.addEventListener("mouseFocusChange", function(e:FocusEvent) {
            out(e.type + " bubbles " + e.bubbles + " cancelable " + e.cancelable);
            e.preventDefault();
        });
        root.addEventListener("rightClick", function(e:MouseEvent) {
            out("MouseEvent " + Std.isOfType(e, MouseEvent) + " " + e.type + " bubbles " + e.bubbles + " cancelable " + e.cancelable
                + " delta " + e.delta + " local " + e.localX + "," + e.localY);
        });
        root.addEventListener("resize", function(e:Event) out(e.toString()));
    }
}
