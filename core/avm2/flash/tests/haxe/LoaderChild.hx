// A movie loaded by LoaderEvents: it ticks on enterFrame, listens on the
// stage and sets a timeout that outlives its unloading.
import flash.display.Sprite;
import flash.events.Event;

class LoaderChild extends Sprite {
    var ticks = 0;
    public var timer:flash.utils.Timer;

    public function new() {
        super();
        graphics.beginFill(0x33AA55);
        graphics.drawRect(20, 30, 150, 90);
        graphics.beginFill(0xCC4411, 0.7);
        graphics.drawCircle(150, 110, 60);
        addEventListener(Event.ENTER_FRAME, function(_) {
            ticks++;
            flash.Lib.trace("child tick " + ticks);
        });
        addEventListener(Event.ADDED_TO_STAGE, function(_) {
            flash.Lib.trace("child on stage");
            stage.addEventListener(Event.ENTER_FRAME, function(_) flash.Lib.trace("child stage tick"));
        });
        timer = new flash.utils.Timer(50);
        timer.addEventListener("timer", function(_) flash.Lib.trace("child timer"));
        timer.start();
        var setTimeout:Dynamic = (untyped __global__["flash.utils.setTimeout"]);
        setTimeout(function() flash.Lib.trace("child timeout fired"), 400);
    }

    static function main() {
        flash.Lib.trace("child main");
        flash.Lib.current.addChild(new LoaderChild());
    }
}
