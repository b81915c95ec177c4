package {
import flash.display.Sprite;
import flash.events.Event;
import flash.net.registerClassAlias;
import flash.utils.ByteArray;

// Inputs that once ended the player or passed the memory ceiling, one a
// frame, each caught by the script: AMF objects whose alias names a
// primitive class, a concat of 64 texts of 2^24 units, the XML text of 64
// references to a node holding 2^24 units, and JSON of 130 such texts.
public class HostileInputs extends Sprite {
    private var frame:int = 0;
    private var big:String;

    public function HostileInputs() {
        big = "x";
        while (big.length < (1 << 24)) big += big;
        addEventListener(Event.ENTER_FRAME, onFrame);
    }

    private static function described(e:Error):String {
        return (e is TypeError ? "TypeError " : "Error ") + e.errorID;
    }

    private function onFrame(e:Event):void {
        frame++;
        if (frame == 1) aliases();
        else if (frame == 2) concat();
        else if (frame == 3) xmlText();
        else if (frame == 4) json();
        else if (frame == 5) trace("done " + big.length);
    }

    private function aliases():void {
        var classes:* = [int, Number, Boolean, String, uint];
        var names:* = ["int", "Number", "Boolean", "String", "uint"];
        for (var i:int = 0; i < classes.length; i++) {
            registerClassAlias("h", classes[i]);
            var b:ByteArray = new ByteArray();
            b.writeByte(0x0A);
            b.writeByte(0x03);
            b.writeByte(0x03);
            b.writeByte(0x68);
            b.position = 0;
            try {
                trace("alias " + names[i] + " read " + b.readObject());
            } catch (err:Error) {
                trace("alias " + names[i] + " " + described(err));
            }
        }
    }

    private function concat():void {
        // Untyped: the library declares both the public and the AS3 methods.
        var text:* = big;
        var rest:* = [];
        for (var i:int = 0; i < 63; i++) rest.push(big);
        try {
            trace("concat " + String(text.concat.apply(text, rest)).length);
        } catch (err:Error) {
            trace("concat " + described(err));
        }
        // Within the ceiling the same call still works.
        trace("concat small " + text.concat("a", "b", big).length);
    }

    private function xmlText():void {
        var x:* = <a>{big}</a>;
        var list:* = new XMLList();
        list += x;
        for (var i:int = 0; i < 6; i++) list += list;
        try {
            trace("toXMLString " + list.length() + " " + list.toXMLString().length);
        } catch (err:Error) {
            trace("toXMLString " + list.length() + " " + described(err));
        }
        trace("toXMLString one " + x.toXMLString().length);
    }

    private function json():void {
        var a:* = [];
        for (var i:int = 0; i < 130; i++) a.push(big);
        try {
            trace("stringify " + JSON.stringify(a).length);
        } catch (err:Error) {
            trace("stringify " + described(err));
        }
        try {
            trace("join " + a.join().length);
        } catch (err:Error) {
            trace("join " + described(err));
        }
        trace("stringify small " + JSON.stringify([big, big]).length);
    }
}
}
