package {
import flash.debugger.enterDebugger;
import flash.display.Sprite;
// Calls a compiler binds to the builtin AS3 namespace on typed receivers, and
// an Array subclass declaring public methods the builtin has only as
// prototype functions. Each line traces what it got or the error it met.
public class BuiltinNames extends Sprite {
    public function BuiltinNames() {
        var a:Array = [1, 2];
        a.push(3);
        var s:String = "a,b";
        trace("typed " + a.length + " " + s.split(",").length + " " + a.indexOf(2) + " " + a.join("-"));
        var n:Number = 3.14159;
        var i:int = -7;
        var u:uint = 255;
        var b:Boolean = true;
        trace("numbers " + n.toFixed(2) + " " + n.toString() + " " + i.toString() + " " + u.toString(16) + " " +
              n.toPrecision(3) + " " + b.toString() + " " + s.toString() + " " + String.fromCharCode(72, 105));
        var any:* = a;
        var text:* = "x-y";
        var num:* = 2.5;
        trace("untyped " + any.join("+") + " " + text.split("-").length + " " + num.toFixed(1) + " " + any);
        try {
            var own:Joined = new Joined();
            own.push(4);
            var plain:Array = own;
            var dyn:* = own;
            trace("subclass " + own.join("/") + " " + own.toString() + " " + dyn.join("/") + " " + plain.join("/") +
                  " " + String(own));
        } catch (e:Error) {
            trace("subclass " + e);
        }
        enterDebugger();
        trace("no debugger: goes on");
    }
}
}

// Legal against the public API: Array's join and toString are not methods
// a subclass overrides.
dynamic class Joined extends Array {
    public function join(sep:* = undefined):String {
        return "joined";
    }
    public function toString():String {
        return "own";
    }
}
