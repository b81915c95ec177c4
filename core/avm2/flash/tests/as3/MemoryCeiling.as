package {
import flash.display.Sprite;
import flash.events.Event;

// A script that keeps the objects it makes without end: past the memory
// ceiling it gets the out-of-memory error once; going on ends its run. The
// movie goes on with its next frames.
public class MemoryCeiling extends Sprite {
    private var frames:int = 0;

    public function MemoryCeiling() {
        addEventListener(Event.ENTER_FRAME, onFrame);
    }

    private function onFrame(e:Event):void {
        frames++;
        if (frames == 1) {
            try {
                churn();
            } catch (err:Error) {
                trace("caught " + err.errorID + " " + err.message);
            }
            churn();
            trace("never here");
        } else if (frames <= 3) {
            var d:Date = new Date();
            trace("frame " + frames + " " + (d.time > 0));
        }
    }

    private static function churn():void {
        var keep:Object = null;
        for (var i:int = 0; ; i++) keep = {i: i, next: keep, text: "x" + i};
    }
}
}
