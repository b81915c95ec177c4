// The BitmapData members' failures and edge rules as scripts meet them: each
// line is what a call answered or the error it raised.
import flash.display.BitmapData;
import flash.display.JPEGEncoderOptions;
import flash.display.JPEGXREncoderOptions;
import flash.display.PNGEncoderOptions;
import flash.display.Sprite;
import flash.geom.ColorTransform;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.utils.ByteArray;
import flash.utils.Endian;

class SubBitmap extends BitmapData {
    public var early:String;

    public function new() {
        try {
            early = "width " + width;
        } catch (e:flash.errors.Error) {
            early = e.name + " " + e.errorID;
        }
        super(3, 2, false, 0xFF00FF);
    }
}

class Counting {
    public static var reads = 0;
}

class BitmapErrors {
    static function out(s:String) flash.Lib.trace(s);

    static function show(v:Dynamic):String {
        if (Std.isOfType(v, Rectangle)) {
            var r:Rectangle = v;
            return "(x=" + r.x + ", y=" + r.y + ", w=" + r.width + ", h=" + r.height + ")";
        }
        return Std.string(v);
    }

    static function row(what:String, f:Void->Dynamic) {
        try {
            out(what + ": " + show(f()));
        } catch (e:flash.errors.Error) {
            out(what + ": " + e.name + " " + e.errorID + " " + e.message);
        }
    }

    static function hex(b:ByteArray, from:Int, n:Int):String {
        var s = "";
        for (i in from...from + n)
            s += StringTools.hex(b[i], 2);
        return s;
    }

    // The PNG colour type: byte 25 of the stream (IHDR's colour type).
    static function pngType(b:ByteArray, at:Int):Int return b[at + 25];

    static function main() {
        var d:Dynamic = null;
        row("size 0", function() return new BitmapData(0, 10));
        row("size -1", function() return new BitmapData(-1, 10));
        row("2880 x 2880", function() return new BitmapData(2880, 2880).width);
        row("2881 x 1", function() return new BitmapData(2881, 1).width);
        row("107374183 x 1", function() return new BitmapData(107374183, 1).width);
        row("8191 x 2048", function() return new BitmapData(8191, 2048).width);
        row("8192 x 1", function() return new BitmapData(8192, 1).width);
        row("4096 x 4096", function() return new BitmapData(4096, 4096).width);
        var sub = new SubBitmap();
        out("subclass before super: " + sub.early + ", after: " + sub.width + "x" + sub.height + " "
            + StringTools.hex(sub.getPixel32(0, 0), 8));

        var gone = new BitmapData(4, 4, true, 0xFF112233);
        gone.dispose();
        row("disposed width", function() return gone.width);
        row("disposed rect", function() return gone.rect);
        row("disposed setPixel", function() { gone.setPixel(0, 0, 1); return "done"; });
        row("disposed clone", function() return gone.clone());
        row("disposed dispose", function() { gone.dispose(); return "done"; });
        row("disposed fillRect", function() { gone.fillRect(new Rectangle(0, 0, 1, 1), 0); return "done"; });
        row("disposed floodFill", function() { gone.floodFill(0, 0, 0); return "done"; });
        row("disposed merge", function() { gone.merge(new BitmapData(2, 2), new Rectangle(0, 0, 2, 2), new Point(), 1, 1, 1, 1); return "done"; });
        row("disposed threshold", function() return gone.threshold(new BitmapData(2, 2), new Rectangle(0, 0, 2, 2), new Point(), "==", 0));
        row("disposed getColorBoundsRect", function() return gone.getColorBoundsRect(0, 0));
        row("disposed hitTest", function() return gone.hitTest(new Point(), 0, new Point()));
        row("disposed draw", function() { gone.draw(new BitmapData(2, 2)); return "done"; });
        row("disposed drawWithQuality", function() { gone.drawWithQuality(new BitmapData(2, 2)); return "done"; });
        row("disposed compare", function() return gone.compare(new BitmapData(2, 2)));
        row("disposed encode", function() return gone.encode(new Rectangle(0, 0, 1, 1), new PNGEncoderOptions()));
        row("disposed noise", function() { gone.noise(1); return "done"; });
        row("disposed perlinNoise", function() { gone.perlinNoise(1, 1, 1, 1, false, false); return "done"; });

        var b = new BitmapData(4, 4, true, 0x80FF0000);
        var db:Dynamic = b;
        row("opaque alpha", function() {
            var o = new BitmapData(2, 2, false, 0);
            o.setPixel32(0, 0, 0x40FF8000);
            return StringTools.hex(o.getPixel32(0, 0), 8) + " " + o.transparent;
        });
        row("getPixels null", function() return b.getPixels(null));
        row("setPixels null", function() { b.setPixels(null, new ByteArray()); return "done"; });
        row("setPixels null bytes", function() { b.setPixels(b.rect, null); return "done"; });
        row("setVector null", function() { b.setVector(b.rect, null); return "done"; });
        row("copyPixelsToByteArray null", function() { b.copyPixelsToByteArray(b.rect, null); return "done"; });
        row("setPixels short", function() {
            var t = new BitmapData(2, 1, true, 0);
            var bytes = new ByteArray();
            bytes.writeUnsignedInt(0xFF0000FF);
            bytes.writeShort(1);
            bytes.position = 0;
            try {
                t.setPixels(t.rect, bytes);
            } catch (e:flash.errors.Error) {
                return e.errorID + " at " + bytes.position + " " + StringTools.hex(t.getPixel32(0, 0), 8) + " "
                    + StringTools.hex(t.getPixel32(1, 0), 8);
            }
            return "no error";
        });
        row("setVector short", function() {
            var t = new BitmapData(2, 2, true, 0);
            var v = new flash.Vector<UInt>();
            for (i in 0...3) v.push(0xFFFFFFFF);
            try {
                t.setVector(t.rect, v);
            } catch (e:flash.errors.Error) {
                return e.errorID + " " + t.getPixel32(0, 0);
            }
            return "no error";
        });
        row("setVector long", function() {
            var t = new BitmapData(2, 1, true, 0);
            var v = new flash.Vector<UInt>();
            for (i in 0...5) v.push(0xFF000000 + i);
            t.setVector(t.rect, v);
            return StringTools.hex(t.getPixel32(0, 0), 8) + " " + StringTools.hex(t.getPixel32(1, 0), 8);
        });
        row("getVector", function() {
            var t = new BitmapData(3, 2, true, 0);
            t.setPixel32(2, 1, 0x7F010203);
            var v:Dynamic = t.getVector(new Rectangle(1, 1, 5, 5));
            return v.length + " " + StringTools.hex(v[1], 8) + " " + v.fixed;
        });
        row("copyPixelsToByteArray little", function() {
            var t = new BitmapData(1, 1, true, 0xFF102030);
            var bytes = new ByteArray();
            bytes.endian = Endian.LITTLE_ENDIAN;
            bytes.length = 10;
            bytes.position = 10;
            t.copyPixelsToByteArray(t.rect, bytes);
            return bytes.length + " " + bytes.position + " " + hex(bytes, 10, 4);
        });
        row("histogram", function() {
            var h = new BitmapData(2, 2, true, 0).histogram();
            return h.length + " " + h[0][0] + " " + h[1][0] + " " + h[2][0] + " " + h[3][0];
        });
        row("rect getter", function() return b.rect);
        row("clone class", function() return Type.getClassName(Type.getClass(new SubBitmap().clone())));

        row("draw Normal", function() { db.draw(new BitmapData(2, 2), null, null, "Normal"); return "done"; });
        row("draw shader", function() { db.draw(new BitmapData(2, 2), null, null, "shader"); return "done"; });
        row("draw null", function() { b.draw(null); return "done"; });
        row("drawWithQuality HIGH", function() { db.drawWithQuality(new BitmapData(2, 2), null, null, null, null, false, "HIGH"); return "done"; });
        row("drawWithQuality bad", function() { db.drawWithQuality(new BitmapData(2, 2), null, null, null, null, false, "ultra"); return "done"; });
        row("copyPixels null", function() { b.copyPixels(null, b.rect, new Point()); return "done"; });
        row("copyPixels null rect", function() { b.copyPixels(b, null, new Point()); return "done"; });
        row("copyPixels null point", function() { b.copyPixels(b, b.rect, null); return "done"; });
        row("threshold =", function() return b.threshold(b, b.rect, new Point(), "=", 0));
        row("threshold null", function() return b.threshold(b, b.rect, new Point(), null, 0));
        row("pixelDissolve -1", function() return b.pixelDissolve(b, b.rect, new Point(), 0, -1));
        row("compare self", function() return b.compare(b));
        row("compare 10x10 10x11", function() return new BitmapData(10, 10).compare(new BitmapData(10, 11)));
        row("compare 11x10 10x10", function() return new BitmapData(11, 10).compare(new BitmapData(10, 10)));
        row("compare null", function() return b.compare(null));
        row("compare differs", function() {
            var x = new BitmapData(2, 1, true, 0xFF102030);
            var y = new BitmapData(2, 1, true, 0xFF102030);
            y.setPixel32(1, 0, 0xFF0F2031);
            y.setPixel32(0, 0, 0x80102030);
            var c:BitmapData = cast x.compare(y);
            return StringTools.hex(c.getPixel32(0, 0), 8) + " " + StringTools.hex(c.getPixel32(1, 0), 8);
        });
        row("applyFilter null", function() { db.applyFilter(null, b.rect, new Point(), null); return "done"; });
        row("applyFilter no filter", function() { db.applyFilter(b, b.rect, new Point(), null); return "done"; });
        row("applyFilter object", function() { db.applyFilter(b, b.rect, new Point(), {}); return "done"; });
        row("applyFilter colour matrix", function() {
            var src = new BitmapData(2, 1, false, 0xFF102030);
            var dst = new BitmapData(2, 1, false, 0xFF000000);
            // Red and blue swapped.
            var swap = new flash.filters.ColorMatrixFilter([0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0]);
            dst.applyFilter(src, src.rect, new Point(), swap);
            return StringTools.hex(dst.getPixel32(1, 0), 8);
        });
        row("paletteMap null", function() { b.paletteMap(null, b.rect, new Point()); return "done"; });

        row("fillRect null", function() { b.fillRect(null, 0); return "done"; });
        row("colorTransform null", function() { b.colorTransform(b.rect, null); return "done"; });
        row("hitTest null point", function() return b.hitTest(null, 0, new Point()));
        row("hitTest sprite", function() return b.hitTest(new Point(), 0, new Sprite()));
        row("hitTest null", function() return b.hitTest(new Point(), 0, null));
        row("hitTest no second point", function() return b.hitTest(new Point(), 0, new BitmapData(2, 2)));
        row("hitTest disposed second", function() {
            var o = new BitmapData(2, 2);
            o.dispose();
            return b.hitTest(new Point(), 0, o, new Point());
        });
        row("colorBounds corner", function() {
            var t = new BitmapData(8, 8, true, 0);
            t.setPixel32(0, 0, 0xFFFFFFFF);
            var r1 = t.getColorBoundsRect(0xFF000000, 0xFF000000, true);
            t.setPixel32(3, 4, 0xFFFFFFFF);
            return show(r1) + " " + show(t.getColorBoundsRect(0xFF000000, 0xFF000000, true));
        });
        row("perlinNoise offsets", function() {
            var p1 = new BitmapData(8, 8, true, 0);
            var p2 = new BitmapData(8, 8, true, 0);
            var p3 = new BitmapData(8, 8, true, 0);
            p1.perlinNoise(4, 4, 3, 9, false, true, 7, false, [new Point(1, 2)]);
            (p2:Dynamic).perlinNoise(4, 4, 3, 9, false, true, 7, false, ([new Point(1, 2), new Point(0, 0), {x: 5, y: 5}] : Array<Dynamic>));
            p3.perlinNoise(4, 4, 3, 9, false, true, 7, false, [new Point(2, 2)]);
            return (p1.compare(p2) == 0) + " " + (p1.compare(p3) == 0);
        });
        row("perlinNoise huge octaves", function() {
            var p1 = new BitmapData(2, 2, true, 0);
            var p2 = new BitmapData(2, 2, true, 0);
            (p1:Dynamic).perlinNoise(4, 4, 4294967295.0, 9, true, true, 15, false, [new Point(1, 2)]);
            p2.perlinNoise(4, 4, 1024, 9, true, true, 15, false, [new Point(1, 2)]);
            return p1.compare(p2) == 0;
        });
        row("noise 300", function() {
            var n1 = new BitmapData(4, 4, true, 0);
            var n2 = new BitmapData(4, 4, true, 0);
            n1.noise(1, 0, 300);
            n2.noise(1, 0, 44);
            var n3 = new BitmapData(1, 1, true, 0);
            n3.noise(1, 200, 100);
            var n4 = new BitmapData(1, 1, false, 0);
            n4.noise(1, 0, 255, 8);
            return (n1.compare(n2) == 0) + " " + StringTools.hex(n3.getPixel32(0, 0), 8) + " "
                + StringTools.hex(n4.getPixel32(0, 0), 8);
        });

        // encode
        var opaque = new BitmapData(4, 3, false, 0x336699);
        var clear = new BitmapData(4, 3, true, 0xFF336699);
        row("png opaque", function() return pngType(opaque.encode(opaque.rect, new PNGEncoderOptions()), 0));
        row("png all opaque pixels", function() return pngType(clear.encode(clear.rect, new PNGEncoderOptions()), 0));
        row("png one 254", function() {
            clear.setPixel32(1, 1, 0xFE336699);
            return pngType(clear.encode(clear.rect, new PNGEncoderOptions(true)), 0);
        });
        row("png signature", function() return hex(opaque.encode(opaque.rect, new PNGEncoderOptions()), 0, 8));
        row("jpeg default", function() {
            var j = opaque.encode(opaque.rect, new JPEGEncoderOptions());
            return hex(j, 0, 4) + " " + (j.length > 100);
        });
        row("jpeg 0 and 100", function() {
            var lo = opaque.encode(opaque.rect, new JPEGEncoderOptions(0)).length;
            var hi = opaque.encode(opaque.rect, new JPEGEncoderOptions(100)).length;
            return lo < hi;
        });
        row("jpeg 101", function() return opaque.encode(opaque.rect, new JPEGEncoderOptions(101)));
        row("encode width 0", function() return opaque.encode(new Rectangle(0, 0, 0, 1), new PNGEncoderOptions()));
        row("encode outside", function() return opaque.encode(new Rectangle(10, 10, 2, 2), new PNGEncoderOptions()));
        row("encode part", function() {
            var e = opaque.encode(new Rectangle(2, 1, 10, 10), new PNGEncoderOptions());
            return e[19] + "x" + e[23];
        });
        row("encode null rect", function() return opaque.encode(null, new PNGEncoderOptions()));
        row("encode null compressor", function() return opaque.encode(opaque.rect, null));
        row("encode object", function() return (opaque:Dynamic).encode(opaque.rect, {}));
        row("encode jpegxr", function() {
            var bytes = new ByteArray();
            bytes.writeByte(7);
            var r = opaque.encode(opaque.rect, new JPEGXREncoderOptions(), bytes);
            return r + " " + bytes.length;
        });
        row("encode into", function() {
            var bytes = new ByteArray();
            for (i in 0...20) bytes.writeByte(i);
            bytes.position = 10;
            var r = opaque.encode(opaque.rect, new PNGEncoderOptions(), bytes);
            return (r == bytes) + " " + hex(bytes, 0, 12) + " " + (bytes.position == bytes.length) + " "
                + pngType(bytes, 10);
        });
        row("encode wide jpeg", function() {
            var w = new BitmapData(70000, 10, false, 0);
            return w.encode(w.rect, new JPEGEncoderOptions());
        });
        row("encode wide png", function() {
            var w = new BitmapData(70000, 10, false, 0);
            return w.encode(w.rect, new PNGEncoderOptions(true)).length > 0;
        });
    }
}
