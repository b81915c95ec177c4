// ByteArray's state, fixed-width and text members, copies and compression:
// one line per case, "name: result", where a raised error prints as its
// class, number and message. Flash only: the expected lines are a table in
// the test.
import flash.utils.ByteArray;

class SubBytes extends ByteArray {}

class ByteArrays {
    static function hex(b:ByteArray):String {
        var s = "";
        for (i in 0...b.length) s += StringTools.hex(b[i], 2);
        return s;
    }

    static function of(bytes:Array<Int>):ByteArray {
        var b = new ByteArray();
        for (x in bytes) b.writeByte(x);
        b.position = 0;
        return b;
    }

    static function codes(s:String):String {
        var out = [];
        for (i in 0...s.length) out.push(StringTools.hex(s.charCodeAt(i), 4));
        return out.join(" ");
    }

    static function line(name:String, f:Void->Dynamic):Void {
        var r:String;
        try {
            r = Std.string(f());
        } catch (e:flash.errors.Error) {
            r = e.name + " " + e.errorID + " " + e.message;
        }
        Out.line(name + ": " + r);
    }

    static function main():Void {
        // State and fixed-width values.
        line("past the end", function() {
            var b = of([1, 2, 3, 4]);
            b.position = 10;
            var avail = b.bytesAvailable;
            var read = try {
                b.readByte();
                "read";
            } catch (e:flash.errors.Error) "" + e.errorID;
            b.writeByte(1);
            return avail + " " + read + " " + b.length + " " + hex(b) + " " + b.position;
        });
        line("readInt short", function() {
            var b = of([1, 2, 3, 4, 5]);
            b.position = 2;
            var r = try {
                "" + b.readInt();
            } catch (e:flash.errors.Error) "" + e.errorID;
            return r + " " + b.position;
        });
        line("uint and int", function() {
            var b = of([0xFF, 0xFF, 0xFF, 0xFF]);
            var u:Float = b.readUnsignedInt();
            b.position = 0;
            return u + " " + b.readInt();
        });
        line("writeShort", function() {
            var b = new ByteArray();
            b.writeShort(0x12345);
            b.endian = cast "littleEndian";
            b.writeShort(0x12345);
            return hex(b) + " " + b.endian;
        });
        line("all widths big", function() {
            var b = new ByteArray();
            b.writeBoolean(true);
            b.writeByte(-2);
            b.writeShort(-3);
            b.writeInt(-4);
            b.writeUnsignedInt(0xFFFFFFFE);
            b.writeFloat(0.1);
            b.writeDouble(-1.5);
            b.position = 0;
            return hex(b) + " " + b.readBoolean() + " " + b.readByte() + " " + b.readShort() + " " + b.readInt() + " "
                + b.readUnsignedInt() + " " + (b.readFloat() == 0.10000000149011612) + " " + b.readDouble() + " "
                + b.bytesAvailable;
        });
        line("unsigned reads", function() {
            var b = of([0xFE, 0xFF, 0xFE]);
            b.endian = cast "littleEndian";
            return b.readUnsignedByte() + " " + b.readUnsignedShort() + " " + b.position;
        });
        line("endian upper case", function() {
            var b = new ByteArray();
            try {
                b.endian = cast "BIGENDIAN";
            } catch (e:flash.errors.Error) {
                return e.name + " " + e.errorID + " " + e.message + " " + b.endian;
            }
            return "no error";
        });
        line("endian null", function() {
            var b = new ByteArray();
            b.endian = cast null;
            return b.endian;
        });
        line("defaultObjectEncoding", function() {
            ByteArray.defaultObjectEncoding = 1;
            var a = ByteArray.defaultObjectEncoding;
            var made0 = new ByteArray().objectEncoding;
            ByteArray.defaultObjectEncoding = 7;
            return a + " " + made0 + " " + ByteArray.defaultObjectEncoding + " " + new ByteArray().objectEncoding;
        });
        line("objectEncoding 1", function() {
            var b = new ByteArray();
            b.objectEncoding = 0;
            b.objectEncoding = 1;
            return b.objectEncoding;
        });
        line("length cuts", function() {
            var b = of([1, 2, 3, 4, 5, 6]);
            b.position = 5;
            b.length = 2;
            var e = new ByteArray();
            e.length = 8;
            return b.position + " " + hex(b) + " " + hex(e);
        });
        line("clear", function() {
            var b = of([1, 2, 3]);
            b.endian = cast "littleEndian";
            b.objectEncoding = 0;
            b.position = 2;
            b.clear();
            return b.length + " " + b.position + " " + b.endian + " " + b.objectEncoding;
        });
        // Byte runs.
        line("readBytes into another", function() {
            var a = of([1, 2, 3, 4, 5]);
            a.position = 2;
            var b = of([9, 9]);
            b.position = 1;
            a.readBytes(b);
            return hex(b) + " " + a.position + " " + b.position;
        });
        line("readBytes at offset", function() {
            var a = of([1, 2, 3, 4, 5]);
            var b = of([9]);
            b.position = 1;
            a.readBytes(b, 3, 2);
            return hex(b) + " " + a.position + " " + b.position;
        });
        line("readBytes into itself", function() {
            var a = of([1, 2, 3, 4, 5]);
            a.position = 3;
            a.readBytes(a);
            return hex(a) + " " + a.position;
        });
        line("readBytes into itself past its end", function() {
            var a = of([1, 2, 3, 4]);
            a.readBytes(a, 2, 4);
            return hex(a) + " " + a.position;
        });
        line("readBytes too many", function() {
            var a = of([1, 2, 3]);
            var b = new ByteArray();
            try {
                a.readBytes(b, 0, 4);
            } catch (e:flash.errors.Error) {
                return e.errorID + " " + a.position + " " + b.length;
            }
            return "no error";
        });
        line("readBytes null", function() {
            of([1]).readBytes(null);
            return "no error";
        });
        line("writeBytes offset", function() {
            var a = new ByteArray();
            a.writeBytes(of([1, 2, 3, 4]), 2);
            return hex(a) + " " + a.position;
        });
        line("writeBytes past the source", function() {
            var a = new ByteArray();
            a.writeBytes(of([1, 2, 3, 4]), 5, 1);
            return hex(a);
        });
        line("writeBytes from itself", function() {
            var a = of([1, 2, 3, 4]);
            a.position = 2;
            a.writeBytes(a, 0, 4);
            return hex(a) + " " + a.position;
        });
        line("writeBytes null", function() {
            new ByteArray().writeBytes(null);
            return "no error";
        });
        // Text.
        line("writeUTF", function() {
            var b = new ByteArray();
            b.writeUTF("é");
            b.endian = cast "littleEndian";
            b.writeUTF("é");
            return hex(b) + " " + b.position;
        });
        line("writeUTF too long", function() {
            var b = new ByteArray();
            var s = StringTools.rpad("", "a", 65536);
            try {
                b.writeUTF(s);
            } catch (e:flash.errors.Error) {
                return e.name + " " + e.errorID + " " + b.length;
            }
            return "no error";
        });
        line("writeUTF null", function() {
            new ByteArray().writeUTF(null);
            return "no error";
        });
        line("writeUTFBytes null", function() {
            new ByteArray().writeUTFBytes(null);
            return "no error";
        });
        line("readUTF zero inside", function() {
            var b = of([0, 5, 0x41, 0, 0x42, 0x43, 0x44]);
            return b.readUTF() + " " + b.position;
        });
        line("readUTF short body", function() {
            var b = of([0, 9, 0x41, 0x42]);
            try {
                b.readUTF();
            } catch (e:flash.errors.Error) {
                return e.name + " " + e.errorID + " " + b.position;
            }
            return "no error";
        });
        line("readUTFBytes marks", function() {
            var a = of([0xEF, 0xBB, 0xBF]);
            var b = of([0xEF, 0xBB, 0xBF, 0x41]);
            return "[" + a.readUTFBytes(3) + "] [" + b.readUTFBytes(4) + "] " + b.position;
        });
        line("readUTFBytes lenient", function() {
            var b = of([0x41, 0xC3, 0xA9, 0xFF, 0x42]);
            return codes(b.readUTFBytes(5));
        });
        line("readMultiByte", function() {
            return codes(of([0xFF, 0xFE, 0x41, 0]).readMultiByte(4, "utf-16")) + " | "
                + codes(of([0xE9]).readMultiByte(1, "iso-8859-1")) + " | " + codes(of([0x41, 0x42]).readMultiByte(2, "no-such"))
                + " | " + codes(of([0x41, 0, 0x42]).readMultiByte(3, "us-ascii")) + " | "
                + codes(of([0x82, 0xA0, 0x93, 0xFA]).readMultiByte(4, "shift_jis")) + " | "
                + codes(of([0xC4, 0xE3, 0xBA, 0xC3]).readMultiByte(4, "gb2312"));
        });
        line("readMultiByte short", function() {
            var b = of([0x41, 0x42]);
            b.position = 1;
            try {
                b.readMultiByte(2, "utf-8");
            } catch (e:flash.errors.Error) {
                return e.errorID + " " + b.position;
            }
            return "no error";
        });
        line("readMultiByte null", function() {
            of([0x41]).readMultiByte(1, null);
            return "no error";
        });
        line("writeMultiByte", function() {
            var a = new ByteArray();
            a.writeMultiByte("Aā", "utf-16be");
            var b = new ByteArray();
            b.writeMultiByte("Aā", "us-ascii");
            var c = new ByteArray();
            c.writeMultiByte("é", "us-ascii");
            var d = new ByteArray();
            d.writeMultiByte("あ日", "shift_jis");
            var e = new ByteArray();
            e.endian = cast "littleEndian";
            e.writeMultiByte("A", "utf-16be");
            return hex(a) + " " + hex(b) + " " + hex(c) + " " + hex(d) + " " + hex(e) + " " + e.position;
        });
        line("writeMultiByte null", function() {
            new ByteArray().writeMultiByte(null, null);
            return "no error";
        });
        line("toString", function() {
            var a = of([0xFF, 0xFE, 0x41, 0, 0x42, 0]);
            a.position = 3;
            return codes(a.toString()) + " | " + codes(of([0xFE, 0xFF, 0, 0x41, 0]).toString()) + " | "
                + codes(of([0xFF, 0xFE]).toString()) + " | " + codes(of([0xEF, 0xBB, 0xBF, 0x41]).toString()) + " | "
                + a.position;
        });
        line("readObject", function() {
            var b = of([4, 5]);
            b.objectEncoding = 3;
            return b.readObject() + " " + b.position;
        });
        // Compression.
        line("compress empty", function() {
            var z = new ByteArray();
            z.compress();
            var d = new ByteArray();
            d.compress(cast "deflate");
            return hex(z) + " " + z.position + " " + hex(d) + " " + d.position;
        });
        line("compress lzma head", function() {
            var b = of([1, 2, 3]);
            b.compress(cast "lzma");
            return hex(b).substr(0, 26) + " " + (b.position == b.length);
        });
        line("compress ZLIB", function() {
            var b = of([1, 2, 3]);
            try {
                b.compress(cast "ZLIB");
            } catch (e:flash.errors.Error) {
                return e.name + " " + e.errorID + " " + e.message + " " + hex(b);
            }
            return "no error";
        });
        line("uncompress gzip", function() {
            var b = of([1, 2, 3]);
            try {
                b.uncompress(cast "gzip");
            } catch (e:flash.errors.Error) {
                return e.errorID + " " + hex(b);
            }
            return "no error";
        });
        line("compress null", function() {
            of([1]).compress(cast null);
            return "no error";
        });
        line("round trips", function() {
            var out = [];
            for (a in ["zlib", "deflate", "lzma"]) {
                var b = new ByteArray();
                for (i in 0...1000) b.writeUTFBytes("line " + i + "\n");
                var before = hex(b);
                b.compress(cast a);
                var packed = b.length;
                b.position = 7;
                b.uncompress(cast a);
                out.push(a + " " + (hex(b) == before) + " " + b.position + " " + (packed < 2000));
            }
            var c = of([5, 6, 7]);
            c.deflate();
            c.inflate();
            out.push("deflate " + hex(c) + " " + c.position);
            return out.join(", ");
        });
        line("uncompress without checksum", function() {
            var b = new ByteArray();
            b.writeUTFBytes("hello hello hello");
            b.compress();
            var cut = new ByteArray();
            cut.writeBytes(b, 0, b.length - 4);
            cut.uncompress();
            return cut.toString() + " " + cut.position;
        });
        line("uncompress corrupt", function() {
            var b = new ByteArray();
            b.writeUTFBytes("hello hello hello");
            b.compress();
            b[2] = 0x07;
            var before = hex(b);
            b.position = 4;
            try {
                b.uncompress();
            } catch (e:flash.errors.Error) {
                return e.errorID + " " + (hex(b) == before) + " " + b.position;
            }
            return "no error";
        });
        line("uncompress lzma 12 bytes", function() {
            var b = of([0x5D, 0, 0, 0x80, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF]);
            b.uncompress(cast "lzma");
            return "no error";
        });
        line("uncompress empty", function() {
            var b = new ByteArray();
            b.uncompress();
            return b.length + " " + b.position;
        });
        // Bytes by index: typed, untyped and subclass receivers, int, uint
        // and Number indices; reads past the end are undefined (haxe makes a
        // typed read an int), writes grow with zeros and keep the position.
        line("index typed", function() {
            var b = of([1, 2, 3]);
            b.position = 1;
            b[1] = 200;
            b[3] = 4;
            b[6] = 0x1FF;
            var u:UInt = 2;
            return b[1] + " " + b[u] + " " + b[5] + " " + hex(b) + " " + b.length + " " + b.position;
        });
        line("index untyped", function() {
            var d:Dynamic = of([1, 2, 3]);
            var two:Dynamic = 2.0;
            d[0] = -1;
            d[1] = 3.7;
            d[two] = "0x41";
            d[4] = 9;
            return d[0] + " " + d[1] + " " + d[two] + " " + d[3] + " " + untyped __typeof__(d[9]) + " " + untyped d["1"] + " " + hex(d) + " " + d.length;
        });
        line("index subclass", function() {
            var s = new SubBytes();
            s[2] = 7;
            var d:Dynamic = s;
            d[3] = 8;
            return s[2] + " " + d[3] + " " + untyped __typeof__(d[4]) + " " + hex(s);
        });
        line("index negative read", function() {
            var b = of([1, 2]);
            return untyped b[-1];
        });
        line("index fractional read", function() {
            var d:Dynamic = of([1, 2]);
            return untyped d[0.5];
        });
        line("index negative write", function() {
            var b = of([1, 2]);
            b[-1] = 5;
            return hex(b);
        });
        line("index fractional write", function() {
            var d:Dynamic = of([1, 2]);
            untyped d[1.5] = 5;
            return hex(d);
        });
        line("index write failing conversion", function() {
            var b = of([1, 2]);
            var o:Dynamic = {};
            o.valueOf = function():Dynamic throw new flash.errors.Error("no value", 7);
            var d:Dynamic = b;
            var r = try {
                d[1] = o;
                "stored";
            } catch (e:flash.errors.Error) e.message;
            return r + " " + hex(b) + " " + b.length;
        });
        line("index write by object", function() {
            var b = of([1, 2, 3]);
            var o:Dynamic = {};
            o.valueOf = function():Dynamic return 0x141;
            var d:Dynamic = b;
            d[0] = o;
            untyped d["2"] = o;
            return hex(b);
        });
        line("shareable", function() {
            var b = new ByteArray();
            var before = b.shareable;
            b.shareable = true;
            return before + " " + b.shareable;
        });
    }
}
