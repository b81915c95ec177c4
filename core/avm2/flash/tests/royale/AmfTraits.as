package {
import flash.display.Sprite;
import flash.utils.ByteArray;

// AMF3 trait references are kept per class: two classes of one shape each
// write their own traits (the member name is still a string reference), a
// second object of a class refers to its traits; members tagged [Transient]
// are left out of what is written. An AMF0 array comes back as long as it
// was written, trailing holes included.
public class AmfTraits extends Sprite {
    public function AmfTraits() {
        trace("two classes " + bytes([new FirstShape(), new SecondShape()]));
        trace("one class " + bytes([new FirstShape(), new FirstShape()]));
        trace("plain objects " + bytes([{a: 1}, {a: 2}]));
        const b:ByteArray = new ByteArray();
        const t:WithTransient = new WithTransient();
        t.kept = "k";
        t.dropped = "d";
        t.droppedAccessor = "a";
        b.writeObject(t);
        b.position = 0;
        const back:Object = b.readObject();
        trace("transient kept " + back.kept + " dropped " + back.dropped + " accessor " + back.droppedAccessor);
        const holes:Array = [1, 2];
        holes.length = 5;
        trace("array lengths amf0 " + again(new Array(100), 0).length + " " + again(holes, 0).length + " amf3 " +
              again(new Array(100), 3).length + " " + again(holes, 3).length);
    }

    private static function again(v:*, encoding:uint):* {
        const b:ByteArray = new ByteArray();
        b.objectEncoding = encoding;
        b.writeObject(v);
        b.position = 0;
        return b.readObject();
    }

    private static function bytes(v:*):String {
        const b:ByteArray = new ByteArray();
        b.writeObject(v);
        const out:Array = [];
        for (var i:int = 0; i < b.length; i++) out.push(b[i]);
        return b.length + ": " + out.join(",");
    }
}
}

class FirstShape {
    public var testField1:String = "";
}

class SecondShape {
    public var testField1:Boolean = true;
}

class WithTransient {
    public var kept:String;
    [Transient]
    public var dropped:String;
    private var _a:String;
    [Transient]
    public function get droppedAccessor():String { return _a; }
    public function set droppedAccessor(v:String):void { _a = v; }
}
