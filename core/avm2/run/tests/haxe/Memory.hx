// Domain memory through flash.Memory (the domain-memory ops on the selected
// ByteArray) beside the same little-endian accesses on haxe.io.Bytes: every
// width, stores that keep the low bits, sign extension, a memory that grows
// after it was selected, and accesses at and past the end.
class Memory {
    #if flash
    static var ba:flash.utils.ByteArray;

    static function setup(n:Int):Void {
        ba = new flash.utils.ByteArray();
        ba.length = n;
        flash.Memory.select(ba);
    }

    static function grow(n:Int):Void {
        ba.length = n;
    }

    static function length():Int return ba.length;

    static function set8(a:Int, v:Int):Void flash.Memory.setByte(a, v);

    static function set16(a:Int, v:Int):Void flash.Memory.setI16(a, v);

    static function set32(a:Int, v:Int):Void flash.Memory.setI32(a, v);

    static function setF(a:Int, v:Float):Void flash.Memory.setFloat(a, v);

    static function setD(a:Int, v:Float):Void flash.Memory.setDouble(a, v);

    static function get8(a:Int):Int return flash.Memory.getByte(a);

    static function get16(a:Int):Int return flash.Memory.getUI16(a);

    static function get32(a:Int):Int return flash.Memory.getI32(a);

    static function getF(a:Int):Float return flash.Memory.getFloat(a);

    static function getD(a:Int):Float return flash.Memory.getDouble(a);

    static function sext1(v:Int):Int return flash.Memory.signExtend1(v);

    static function sext8(v:Int):Int return flash.Memory.signExtend8(v);

    static function sext16(v:Int):Int return flash.Memory.signExtend16(v);

    static function attempt(f:Void->Void):String {
        try {
            f();
            return "ok";
        } catch (e:flash.errors.RangeError) {
            return "range " + e.errorID;
        }
    }
    #else
    static var b:haxe.io.Bytes;

    static function setup(n:Int):Void b = haxe.io.Bytes.alloc(n);

    static function grow(n:Int):Void {
        var c = haxe.io.Bytes.alloc(n);
        c.blit(0, b, 0, b.length < n ? b.length : n);
        b = c;
    }

    static function length():Int return b.length;

    static function check(a:Int, w:Int):Void {
        if (a < 0 || a > b.length - w) throw "range";
    }

    static function set8(a:Int, v:Int):Void {
        check(a, 1);
        b.set(a, v & 0xFF);
    }

    static function set16(a:Int, v:Int):Void {
        check(a, 2);
        b.setUInt16(a, v & 0xFFFF);
    }

    static function set32(a:Int, v:Int):Void {
        check(a, 4);
        b.setInt32(a, v);
    }

    static function setF(a:Int, v:Float):Void {
        check(a, 4);
        b.setFloat(a, v);
    }

    static function setD(a:Int, v:Float):Void {
        check(a, 8);
        b.setDouble(a, v);
    }

    static function get8(a:Int):Int {
        check(a, 1);
        return b.get(a);
    }

    static function get16(a:Int):Int {
        check(a, 2);
        return b.getUInt16(a);
    }

    static function get32(a:Int):Int {
        check(a, 4);
        return b.getInt32(a);
    }

    static function getF(a:Int):Float {
        check(a, 4);
        return b.getFloat(a);
    }

    static function getD(a:Int):Float {
        check(a, 8);
        return b.getDouble(a);
    }

    static function sext1(v:Int):Int return (v & 1) != 0 ? -1 : 0;

    static function sext8(v:Int):Int return (v << 24) >> 24;

    static function sext16(v:Int):Int return (v << 16) >> 16;

    static function attempt(f:Void->Void):String {
        try {
            f();
            return "ok";
        } catch (e:String) {
            return "range 1506";
        }
    }
    #end

    static function dump(from:Int, n:Int):String {
        var s = "";
        for (i in from...from + n) s += StringTools.hex(get8(i), 2);
        return s;
    }

    static function main():Void {
        setup(1024);
        set32(0, 0x12345678);
        set16(4, 0xBEEF);
        set8(6, 0x7F);
        set8(7, 300);
        Out.line("ints: " + dump(0, 8) + " " + get32(0) + " " + get16(4) + " " + get8(6) + " " + get8(7));
        set16(8, -1);
        set32(12, -2);
        Out.line("negative: " + dump(8, 8) + " " + get16(8) + " " + get32(12) + " " + get32(11));
        setF(16, 1.5);
        setD(24, -0.125);
        setF(32, 0.1);
        Out.line("floats: " + dump(16, 24) + " " + (getF(16) == 1.5) + " " + (getD(24) == -0.125) + " "
            + (getF(32) == 0.1) + " " + (Math.abs(getF(32) - 0.1) < 1e-7));
        Out.line("sign: " + sext1(1) + " " + sext1(2) + " " + sext8(0x80) + " " + sext8(0x17F) + " " + sext16(0x8000)
            + " " + sext16(0x7FFF) + " " + sext16(get16(8)));
        var sum = 0;
        for (i in 0...256) set32(i * 4, i * 0x01010101);
        for (i in 0...1024) sum += get8(i);
        Out.line("loop: " + sum + " " + get32(1020) + " " + get32(1021 - 1));
        Out.line("last byte: " + attempt(function() set8(1023, 1)) + " " + attempt(function() set8(1024, 1)));
        Out.line("last int: " + attempt(function() get32(1020)) + " " + attempt(function() get32(1021)));
        Out.line("last double: " + attempt(function() getD(1016)) + " " + attempt(function() getD(1017)));
        Out.line("far: " + attempt(function() get32(2147483647)) + " " + attempt(function() get8(-1)) + " "
            + attempt(function() set32(2147483645, 1)) + " " + attempt(function() get16(-2147483648)));
        grow(4096);
        set32(4092, 77);
        Out.line("grown: " + length() + " " + get32(4092) + " " + get32(1020) + " " + attempt(function() get8(4096)));
        grow(1024);
        Out.line("shrunk: " + length() + " " + attempt(function() get32(4092)) + " " + get8(1023));
    }
}
