// The work of one BitmapData benchmark, run once on the first enterFrame:
// -D pixels: setPixel32 then getPixel32 over 1024 x 1024 pixels;
// -D fill: 64 fillRects of the whole bitmap; -D copy: 64 copyPixels of it
// (-D blend: from a transparent source onto an opaque target, blending);
// none of them: the same frame without the work.
import flash.display.BitmapData;
import flash.events.Event;
import flash.geom.Point;
import flash.geom.Rectangle;

class BenchBitmap {
    static inline var SIZE = 1024;

    static function work() {
        var bd = new BitmapData(SIZE, SIZE, true, 0);
        var sum = 0;
        #if pixels
        for (y in 0...SIZE)
            for (x in 0...SIZE)
                bd.setPixel32(x, y, ((x * 7 + y) & 255) << 24 | (x & 255) << 16 | (y & 255) << 8 | ((x ^ y) & 255));
        for (y in 0...SIZE)
            for (x in 0...SIZE)
                sum = (sum + bd.getPixel32(x, y)) | 0;
        #elseif fill
        var r = new Rectangle(0, 0, SIZE, SIZE);
        for (i in 0...64)
            bd.fillRect(r, 0x80000000 | i);
        sum = bd.getPixel32(5, 5);
        #elseif copy
        var src = new BitmapData(SIZE, SIZE, true, 0x80336699);
        #if blend
        bd = new BitmapData(SIZE, SIZE, false, 0x112233);
        #end
        var r = new Rectangle(0, 0, SIZE, SIZE);
        var p = new Point(0, 0);
        for (i in 0...64)
            bd.copyPixels(src, r, p);
        sum = bd.getPixel32(5, 5);
        #end
        flash.Lib.trace("sum " + sum);
    }

    static function main() {
        var root = flash.Lib.current;
        var done = false;
        root.addEventListener(Event.ENTER_FRAME, function(_) {
            if (done)
                return;
            done = true;
            work();
        });
    }
}
