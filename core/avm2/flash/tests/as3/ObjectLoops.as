package {
import flash.display.Sprite;
import flash.events.Event;
import flash.utils.Dictionary;

// A script that keeps small things without end, chosen by the movie's file
// name (ObjectLoops-KIND.swf): named properties of one object, objects as
// keys of a Dictionary, objects pushed on an array, closures, XML children or
// string keys of a Dictionary. What each keeps lies mostly outside the
// collector's count (the keys' texts, the table slots, the allocator's own):
// each is caught as #1000 under the ceiling and the next frame runs.
public class ObjectLoops extends Sprite {
    private var frames:int = 0;

    public function ObjectLoops() {
        addEventListener(Event.ENTER_FRAME, onFrame);
    }

    private function onFrame(e:Event):void {
        if (++frames > 1) {
            if (frames == 2) trace("next");
            return;
        }
        var kind:String = loaderInfo.url.replace(/^.*-|\.swf$/g, "");
        var i:int = 0;
        try {
            if (kind == "props") {
                var o:Object = {};
                for (i = 0; ; i++) o["k" + i] = i;
            } else if (kind == "dict") {
                var d:Dictionary = new Dictionary();
                for (i = 0; ; i++) d[new Object()] = i;
            } else if (kind == "push") {
                var a:Array = [];
                for (i = 0; ; i++) a.push({});
            } else if (kind == "closures") {
                var c:Array = [];
                for (i = 0; ; i++) c.push(function():int { return i; });
            } else if (kind == "xml") {
                var x:XML = <r/>;
                for (i = 0; ; i++) x.appendChild(<a/>);
            } else if (kind == "strkeys") {
                var s:Dictionary = new Dictionary();
                for (i = 0; ; i++) s["k" + i] = i;
            } else {
                trace("no loop " + kind);
            }
        } catch (err:Error) {
            trace("caught " + err.errorID);
        }
    }
}
}
