// Host functions given ints for uint and Number parameters, parameters left
// out for their defaults, and kinds that need a conversion: one line per
// case, "name: result", a raised error printed as its class and number.
// Flash only: the expected lines are a table in the test.
import flash.utils.ByteArray;

class NativeArgs {
    static function hex(b:ByteArray):String {
        var s = "";
        for (i in 0...b.length) s += StringTools.hex(b[i], 2);
        return s;
    }

    static function line(name:String, f:Void->Dynamic):Void {
        var r:String;
        try {
            r = Std.string(f());
        } catch (e:flash.errors.Error) {
            r = e.name + " " + e.errorID;
        }
        Out.line(name + ": " + r);
    }

    static function unsigned(b:ByteArray, count:Int):String {
        b.position = 0;
        var out = [];
        for (i in 0...count) {
            var u:Float = b.readUnsignedInt();
            out.push(Std.string(u));
        }
        return out.join(" ");
    }

    static function main():Void {
        var ints:Array<Int> = [-1, -2147483648, 2147483647, 0];
        line("negative ints for uint", function() {
            var b = new ByteArray();
            var d:Dynamic = b;
            for (n in ints) d.writeUnsignedInt(n);
            return unsigned(b, 4);
        });
        line("negative ints for uint elements", function() {
            var v = new flash.Vector<UInt>();
            v.insertAt(0, ints[0]);
            v.insertAt(1, ints[1]);
            return v.join(",") + " " + v.indexOf(ints[0]) + " " + v.lastIndexOf(ints[1]);
        });
        line("a negative int for a uint offset", function() {
            var src = new ByteArray();
            src.writeUnsignedInt(0x01020304);
            var d:Dynamic = new ByteArray();
            d.writeBytes(src, ints[0], 1);
            return hex(d);
        });
        line("uint defaults left out", function() {
            var src = new ByteArray();
            for (n in 1...7) src.writeByte(n);
            src.position = 2;
            var dst = new ByteArray();
            var d:Dynamic = src;
            d.readBytes(dst);
            return hex(dst) + " " + src.position;
        });
        var s:Dynamic = "xundefinedx";
        line("Number defaults left out", function() {
            return s.charAt() + " " + s.charCodeAt() + " " + s.lastIndexOf("x") + " " + s.indexOf();
        });
        line("an int for a Number", function() return s.charAt(ints[2] - 2147483645) + s.charAt(-1) + "|");
        line("kinds that convert", function() {
            var b = new ByteArray();
            var d:Dynamic = b;
            d.writeUnsignedInt(3.0e9);
            d.writeUnsignedInt(-1.5);
            d.writeUnsignedInt("7");
            d.writeUnsignedInt(true);
            return unsigned(b, 4) + " " + s.charAt("2") + s.charAt(null);
        });
        line("too few", function() {
            var d:Dynamic = new ByteArray();
            return d.writeUnsignedInt();
        });
        line("too many", function() return s.charAt(1, 2));
    }
}
