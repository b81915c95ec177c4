// Bitmap fills show their BitmapData as it is now: two fills made on the
// first frame, then one bitmap changed by fillRect (its pixels) and one by
// draw (its texture). Traces "frame x y ARGB" from getPixel32 for spots of
// the first frame and of the frames after the changes.
import flash.display.BitmapData;
import flash.display.Shape;

class LiveBitmapFill {
    static function filled(bd:BitmapData, x:Float):Shape {
        var s = new Shape();
        s.graphics.beginBitmapFill(bd, new flash.geom.Matrix(10, 0, 0, 10, x, 0));
        s.graphics.drawRect(x, 0, 100, 100);
        return s;
    }

    static function probe(frame:Int, bd:BitmapData, x:Int, y:Int, left:Int) {
        var argb = bd.getPixel32(Std.int(x / 10), Std.int(y / 10));
        flash.Lib.trace(frame + " " + (left + x) + " " + y + " " + StringTools.hex(argb, 8));
    }

    static function main() {
        var pixels = new BitmapData(10, 10, false, 0xFFC02020);
        var drawn = new BitmapData(10, 10, false, 0xFF2040C0);
        flash.Lib.current.addChild(filled(pixels, 0));
        flash.Lib.current.addChild(filled(drawn, 100));
        probe(1, pixels, 50, 50, 0);
        probe(1, drawn, 50, 50, 100);
        var n = 0;
        flash.Lib.current.addEventListener("enterFrame", function(_) {
            n++;
            if (n == 1) {
                pixels.fillRect(new flash.geom.Rectangle(0, 0, 5, 10), 0xFF20C020);
                var mark = new Shape();
                mark.graphics.beginFill(0xE0E020);
                mark.graphics.drawRect(0, 5, 10, 5);
                drawn.draw(mark);
            } else if (n == 2) {
                for (p in [[20, 50], [80, 50]]) probe(0, pixels, p[0], p[1], 0);
                for (p in [[50, 20], [50, 80]]) probe(0, drawn, p[0], p[1], 100);
            }
        });
    }
}
