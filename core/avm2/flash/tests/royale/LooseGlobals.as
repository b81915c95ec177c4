package {
import flash.display.Sprite;

// Compiled without strict mode, as older players' content often was: names
// the movie never declares are stored on its script's global and found
// there again, from any method.
public class LooseGlobals extends Sprite {
    public function LooseGlobals() {
        shown = new Sprite();
        addChild(shown);
        shown.x = 5;
        twice = function(n:int):int {
            return n * 2;
        };
        trace("stored " + shown.x + " " + numChildren + " " + twice(4) + " " + later());
        try {
            trace(neverSet);
        } catch (e:ReferenceError) {
            trace("unset " + e.errorID);
        }
        count = 1;
        count++;
        trace("count " + count + " " + typeof missing);
    }

    private function later():String {
        return "later " + shown.x;
    }
}
}
