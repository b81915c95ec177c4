// haxe.io.Bytes over the player's byte arrays: single bytes, integers and
// floats of both byte orders, text, copies, growth through buffers and
// streams.
import haxe.io.Bytes;
import haxe.io.BytesBuffer;
import haxe.io.BytesInput;
import haxe.io.BytesOutput;

class Bytes {
    static function main():Void {
        var b = haxe.io.Bytes.alloc(16);
        for (i in 0...16) b.set(i, i * 17);
        Out.line("alloc: " + b.length + " " + b.toHex());
        b.setInt32(0, 0x12345678);
        b.setUInt16(4, 0xBEEF);
        b.setInt64(8, haxe.Int64.make(0x01020304, 0x05060708));
        Out.line("ints: " + b.toHex() + " " + b.getInt32(0) + " " + b.getUInt16(4) + " " + b.getInt64(8));
        b.setDouble(0, 1.5);
        b.setFloat(8, -0.25);
        Out.line("floats: " + b.toHex() + " " + (b.getDouble(0) == 1.5) + " " + (b.getFloat(8) == -0.25));
        b.setInt32(12, -2);
        Out.line("negative: " + b.getInt32(12) + " " + b.get(15));

        var s = haxe.io.Bytes.ofString("héllo wörld €");
        Out.line("text: " + s.length + " " + s.toHex() + " " + s.getString(0, 6) + " " + s.toString());
        var sub = s.sub(7, 6);
        Out.line("sub: " + sub.toString() + " " + sub.length);
        var c = haxe.io.Bytes.alloc(8);
        c.fill(0, 8, 0x41);
        c.blit(2, haxe.io.Bytes.ofString("xyz"), 0, 3);
        Out.line("blit: " + c.toString() + " " + c.compare(haxe.io.Bytes.ofString("AAxyzAAA")));
        Out.line("hex: " + haxe.io.Bytes.ofHex("00ff7f80").toHex());

        var buf = new BytesBuffer();
        for (i in 0...300) buf.addByte(i & 0xFF);
        buf.addString("end");
        buf.addInt32(-123456789);
        buf.addDouble(0.1);
        var all = buf.getBytes();
        Out.line("buffer: " + all.length + " " + all.get(299) + " " + all.getString(300, 3) + " " + all.getInt32(303));

        var out = new BytesOutput();
        out.bigEndian = true;
        out.writeInt32(0x0A0B0C0D);
        out.writeUInt16(0xFFFE);
        out.bigEndian = false;
        out.writeInt32(0x0A0B0C0D);
        out.writeString("ok");
        var written = out.getBytes();
        Out.line("output: " + written.toHex());
        var inp = new BytesInput(written);
        inp.bigEndian = true;
        var first = inp.readInt32();
        var second = inp.readUInt16();
        inp.bigEndian = false;
        var third = inp.readInt32();
        Out.line("input: " + first + " " + second + " " + third + " " + inp.readString(2) + " " + inp.position);
    }
}
