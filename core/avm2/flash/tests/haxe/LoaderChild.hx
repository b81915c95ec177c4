// A movie loaded by LoaderEvents: it ticks on enterFrame, listens on the
// stage and sets a timeout that outlives its unloading.
import flash.display.Sprite;
import flash.events.Event;

class LoaderChild extends Sprite {
    var ticks = 0;

    public function new() {
        super();
        graphics.beginFill(0x33AA55);
        graphics.drawRect(0, 0, 10, 10);
        addEventListener(Event.ENTER_FRAME, function(_) {
            ticks++;
            trace("child tick " + ticks);
        });
        addEventListener(Event.ADDED_TO_STAGE, function(_) {
            trace("child on stage");
        });
        flash.utils.setTimeout(function() trace("child timeout fired"), 400);
    }

    static function main() {
        trace("child main");
        flash.Lib.current.addChild(new LoaderChild());
    }
}
