// The fuzz target's driver: its input arrives as the "ops" parameter (hex)
// and each step calls one BitmapData member with rectangles, points, sizes,
// channels and colours taken from the bytes. Errors are caught: only the
// player's own faults end a run.
import flash.display.BitmapData;
import flash.display.JPEGEncoderOptions;
import flash.display.PNGEncoderOptions;
import flash.geom.ColorTransform;
import flash.geom.Matrix;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.utils.ByteArray;

class BitmapFuzz {
    static var bytes:Array<Int> = [];
    static var at = 0;

    static function byte():Int return at < bytes.length ? bytes[at++] : 0;

    static function int32():Int return byte() | byte() << 8 | byte() << 16 | byte() << 24;

    // Edges and ordinary values alike.
    static var NUMBERS:Array<Float> = [0, 1, -1, 0.5, -0.5, 1.5, 2.5, 255, 256, -256, 2147483647, -2147483648,
        4294967295, 1e10, -1e10, Math.NaN, Math.POSITIVE_INFINITY, Math.NEGATIVE_INFINITY, 3, 7, 16, 100];

    static function number():Float {
        var b = byte();
        if (b < NUMBERS.length * 4) return NUMBERS[b % NUMBERS.length];
        return (int32() % 4096) / (1 + (b & 7));
    }

    static function small():Int return (byte() % 70) - 10;

    static function rect():Rectangle return byte() < 16 ? null : new Rectangle(number(), number(), number(), number());

    static function smallRect():Rectangle return new Rectangle(small(), small(), small(), small());

    static function point():Point return byte() < 16 ? null : new Point(byte() < 128 ? small() : number(), small());

    static function colour():UInt return int32();

    static var pool:Array<BitmapData> = [];

    static function pick():BitmapData {
        if (pool.length == 0) return null;
        return pool[byte() % pool.length];
    }

    static function make() {
        // Sizes past the limits, or small ones: a valid bitmap of tens of
        // millions of pixels only makes the sanitized run pass the script
        // time limit.
        var w = byte() < 240 ? byte() % 64 + (byte() & 1) : int32();
        var h = byte() < 240 ? byte() % 64 + (byte() & 1) : int32();
        if (w * 1.0 * h > 4194304 && w * 1.0 * h <= 536870911) h = -h;
        var bd = new BitmapData(w, h, (byte() & 1) == 0, colour());
        if (pool.length < 8) pool.push(bd) else pool[byte() % 8] = bd;
    }

    static function step() {
        var b = pick();
        var s = pick();
        var op = byte() % 36;
        #if fuzz_trace flash.Lib.trace("op " + op + " on " + (b == null ? "null" : b.width + "x" + b.height) + " at " + at); #end
        switch (op) {
            case 0 | 1: make();
            case 2: b.setPixel32(small(), small(), colour());
            case 3: b.setPixel(small(), small(), colour());
            case 4: b.getPixel32(small(), small()) + b.getPixel(small(), small());
            case 5: b.getPixels(rect());
            case 6:
                var bytes = new ByteArray();
                var k = byte();
                for (i in 0...byte() * 4) bytes.writeByte(i * k);
                bytes.position = byte() % 8;
                b.setPixels(byte() < 128 ? smallRect() : rect(), bytes);
            case 7: b.getVector(rect());
            case 8:
                var v = new flash.Vector<UInt>();
                var c = colour(), step = colour();
                for (i in 0...byte() * 4) v.push(c + i * step);
                b.setVector(byte() < 128 ? smallRect() : rect(), v);
            case 9: b.fillRect(rect(), colour());
            case 10: b.copyPixels(s, rect(), point(), byte() < 128 ? pick() : null, point(), byte() < 128);
            case 11: b.copyChannel(s, rect(), point(), 1 << (byte() % 5), byte() % 17);
            case 12: b.merge(s, rect(), point(), int32(), byte(), byte() * 2, int32());
            case 13:
                var k = int32();
                var table = [for (i in 0...byte()) i * k];
                b.paletteMap(s, byte() < 128 ? smallRect() : rect(), point(), byte() < 128 ? table : null,
                    byte() < 128 ? table : null, null, byte() < 128 ? table : null);
            case 14:
                var ops = ["<", "<=", ">", ">=", "==", "!=", "="];
                b.threshold(s, rect(), point(), ops[byte() % ops.length], colour(), colour(), colour(), byte() < 128);
            case 15: b.pixelDissolve(s, rect(), point(), int32(), byte() < 250 ? byte() * 8 : int32(), colour());
            case 16:
                var c = b.compare(s);
                if (Std.isOfType(c, BitmapData)) pool.push(c);
            case 17: if (pool.length < 12) pool.push(b.clone());
            case 18: b.dispose();
            case 19:
                var m = new Matrix(number(), number() / 64, number() / 64, number(), number(), number());
                (b:Dynamic).draw(s, byte() < 128 ? m : null, byte() < 128 ? new ColorTransform(number(), 1, 1, number() / 4, small()) : null,
                    ["normal", "layer", "add", "erase", "alpha", "multiply", "difference", null][byte() % 8],
                    byte() < 128 ? rect() : null, byte() < 128);
            case 20: (b:Dynamic).drawWithQuality(s, new Matrix(1, 0, 0, 1, small(), small()), null, null, null, false,
                    ["low", "HIGH", "16x16linear", "best", null][byte() % 5]);
            case 21: b.encode(byte() < 128 ? smallRect() : rect(), byte() < 128 ? new PNGEncoderOptions(byte() < 128) : new JPEGEncoderOptions(byte()));
            case 22: b.floodFill(small(), small(), colour());
            case 23: b.colorTransform(rect(), new ColorTransform(number(), number(), number(), number(), number(), number(), number(), number()));
            case 24: b.scroll(byte() < 200 ? small() : int32(), small());
            case 25: b.noise(int32(), int32(), int32(), int32(), byte() < 128);
            case 26:
                var offsets:Array<Dynamic> = [for (i in 0...byte() % 5) (byte() < 200 ? new Point(number(), number()) : {x: 1})];
                var octaves:Float = byte() < 250 ? byte() % 5 : 4294967295.0;
                if (b != null && b.width * b.height > 256) octaves = Math.min(octaves, 3);
                (b:Dynamic).perlinNoise(number(), number(), octaves, int32(), byte() < 128, byte() < 128, byte(), byte() < 128, offsets);
            case 27: b.getColorBoundsRect(colour(), colour(), byte() < 128);
            case 28: b.hitTest(point(), byte(), point(), null, byte());
            case 29: b.hitTest(point(), byte(), smallRect());
            case 30: b.hitTest(point(), byte(), s, point(), byte());
            case 31: b.histogram(byte() < 128 ? null : smallRect());
            case 32: (b:Dynamic).applyFilter(s, rect(), point(), null);
            case 33:
                var out = new ByteArray();
                out.length = byte();
                out.position = byte();
                b.copyPixelsToByteArray(rect(), out);
            case 34: b.width + b.height + b.rect.width + (b.transparent ? 1 : 0);
            default: b.lock(); b.unlock(rect());
        }
    }

    static function main() {
        var hex:String = flash.Lib.current.loaderInfo.parameters.ops;
        if (hex != null)
            for (i in 0...hex.length >> 1)
                bytes.push(Std.parseInt("0x" + hex.substr(i * 2, 2)));
        for (i in 0...2)
            try {
                make();
            } catch (e:Dynamic) {}
        var steps = 0;
        while (at < bytes.length && steps++ < 400) {
            try {
                step();
            } catch (e:Dynamic) {
                #if fuzz_trace flash.Lib.trace("caught " + e); #end
            }
        }
        flash.Lib.trace("steps " + steps);
    }
}
