// Touch events as a script hears them: the Multitouch mode they need, and
// each event's type, finger, primary mark, local and stage position and
// related object, on a pad Sprite and on the stage, and the size and
// pressure of a moving finger's contact.
import flash.display.Sprite;
import flash.events.TouchEvent;
import flash.ui.Multitouch;
import flash.ui.MultitouchInputMode;

class TouchEvents {
    static function out(s:String) flash.Lib.trace(s);

    static function name(o:Dynamic):String return o == null ? "null" : (Std.isOfType(o, flash.display.Stage) ? "stage" : o.name);

    static function main() {
        var root = flash.Lib.current;
        out("mode " + Multitouch.inputMode + " maps " + Multitouch.mapTouchToMouse + " points " + Multitouch.maxTouchPoints);
        try {
            Multitouch.inputMode = cast "touchpoint";
        } catch (e:flash.errors.Error) {
            out("error " + e.errorID + " mode " + Multitouch.inputMode);
        }
        Multitouch.inputMode = MultitouchInputMode.TOUCH_POINT;
        Multitouch.mapTouchToMouse = false;
        out("mode " + Multitouch.inputMode + " maps " + Multitouch.mapTouchToMouse);
        var pad = new Sprite();
        pad.name = "pad";
        pad.graphics.beginFill(0x3366CC);
        pad.graphics.drawRect(0, 0, 40, 40);
        pad.x = 20;
        pad.y = 10;
        root.addChild(pad);
        var tell = function(e:TouchEvent) {
            out(e.type + " at " + name(e.currentTarget) + " target " + name(e.target) + " id " + e.touchPointID + " primary "
                + e.isPrimaryTouchPoint + " local " + e.localX + "," + e.localY + " stage " + e.stageX + "," + e.stageY
                + " related " + name(e.relatedObject) + " bubbles " + e.bubbles);
        };
        for (t in ["touchBegin", "touchMove", "touchEnd", "touchTap", "touchOver", "touchRollOver", "touchOut", "touchRollOut"])
            pad.addEventListener(t, tell);
        root.stage.addEventListener("touchBegin", tell);
        // The contact of each move, as the touch screen measured it.
        root.stage.addEventListener("touchMove", function(e:TouchEvent) out("contact " + e.type + " size " + e.sizeX + "x" + e.sizeY + " pressure " + e.pressure));
        root.stage.addEventListener("mouseDown", function(e) out("mouseDown"));
    }
}
