package {
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;
import flash.utils.ByteArray;

// Errors the library's natives raise name the native and its callers in
// their stack trace, caught or uncaught in a listener.
public class RaiseStacks extends Sprite {
    public function RaiseStacks() {
        try {
            removeStranger();
        } catch (e:Error) {
            trace("removeChild " + lines(e));
        }
        try {
            readPastEnd();
        } catch (e2:Error) {
            trace("readInt " + lines(e2));
        }
        try {
            nothing().x = 1;
        } catch (e3:Error) {
            trace("null " + lines(e3));
        }
        addEventListener(Event.ENTER_FRAME, onFrame);
    }

    private function lines(e:Error):String {
        return e.getStackTrace().split("\n\t").join(" | ");
    }

    private function removeStranger():void {
        removeChild(new Shape());
    }

    private function readPastEnd():void {
        var bytes:ByteArray = new ByteArray();
        bytes.writeByte(1);
        bytes.position = 0;
        bytes.readInt();
    }

    private function nothing():Object {
        return null;
    }

    private function onFrame(e:Event):void {
        removeEventListener(Event.ENTER_FRAME, onFrame);
        trace("listener");
        readPastEnd();
    }
}
}
