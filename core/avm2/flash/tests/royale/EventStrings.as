package {
import flash.display.Sprite;
import flash.events.Event;

// An event class of the movie prints itself through Event.formatToString,
// which reads the names the movie declares (a getter over a private field in
// its base class, a field of its own) from the library's code.
public class EventStrings extends Sprite {
    public function EventStrings() {
        const e:NoteEvent = new NoteEvent("load", 7, "two");
        trace(e.toString());
        trace(e.clone().toString());
        addEventListener("load", function(got:Event):void { trace("heard " + got); });
        dispatchEvent(e);
        trace(new Event("plain", true).toString());
    }
}
}

import flash.events.Event;

class BaseNote extends Event {
    private var _info:Object;

    public function BaseNote(type:String, info:Object) {
        super(type);
        _info = info;
    }

    public function get info():Object { return _info; }
}

class NoteEvent extends BaseNote {
    public var extra:String;

    public function NoteEvent(type:String, info:Object, extra:String) {
        super(type, info);
        this.extra = extra;
    }

    override public function clone():Event { return new NoteEvent(type, info, extra + "+"); }

    override public function toString():String { return formatToString("NoteEvent", "type", "info", "extra"); }
}
