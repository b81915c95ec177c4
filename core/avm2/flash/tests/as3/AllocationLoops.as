package {
import flash.display.Sprite;
import flash.events.Event;
import flash.utils.ByteArray;

// Scripts that allocate without end, one a frame: a Vector pushed to (each
// push past 1 MiB once asked for the whole buffer, so a 64K-element Vector was
// refused), then loops making a large block at every turn: texts of a million
// units (once past 4 GB and the end of the process between two of the
// machine's time checks), ByteArrays of 1 MiB and Vectors of a million bytes. Each is caught as #1000 under the ceiling and the movie goes on.
public class AllocationLoops extends Sprite {
    private var frames:int = 0;
    private var pushed:Vector.<Number>;

    public function AllocationLoops() {
        addEventListener(Event.ENTER_FRAME, onFrame);
    }

    private function onFrame(e:Event):void {
        frames++;
        var kept:Array = [];
        var n:int = 0;
        try {
            if (frames == 2) {
                var big:String = "y";
                while (big.length < 1000000) big += big;
                while (true) kept.push(big.substr(n++ % 7) + n);
            } else if (frames == 3) {
                while (true) {
                    var b:ByteArray = new ByteArray();
                    b.length = 1 << 20;
                    kept.push(b);
                }
            } else if (frames == 4) {
                while (true) kept.push(new Vector.<int>(1 << 18));
            } else if (frames == 1) {
                pushed = new Vector.<Number>();
                while (true) pushed.push(n++);
            } else if (frames == 5) {
                trace("done");
            }
        } catch (err:Error) {
            trace("frame " + frames + " caught " + err.errorID + (pushed ? " past 2^22 " + (pushed.length > 1 << 22) : ""));
            pushed = null;
        }
    }
}
}
