// Erasing into opaque BitmapData: the pixels stay opaque in the bitmap and on
// the stage, over a blue backdrop that must not show through. Traces each
// probe as "x y ARGB" from getPixel32; the screen is read at the same spots.
import flash.display.BitmapData;
import flash.display.BlendMode;
import flash.display.Shape;
import flash.display.Sprite;

class OpaqueErase {
    static function hole(x:Float, y:Float, alpha:Float):Shape {
        var s = new Shape();
        s.graphics.beginFill(0x000000, alpha);
        s.graphics.drawRect(x, y, 30, 30);
        return s;
    }

    static function show(bd:BitmapData, x:Float) {
        var b = new flash.display.Bitmap(bd);
        b.x = x;
        flash.Lib.current.addChild(b);
    }

    static function probe(bd:BitmapData, x:Int, y:Int, left:Int) {
        flash.Lib.trace(Std.string(left + x) + " " + y + " " + StringTools.hex(bd.getPixel32(x, y), 8));
    }

    static function main() {
        var back = new Shape();
        back.graphics.beginFill(0x2040C0);
        back.graphics.drawRect(0, 0, 300, 100);
        flash.Lib.current.addChild(back);

        // Erased by the draw's own blend mode, whole and by half.
        var a = new BitmapData(100, 100, false, 0xFFC02020);
        var shapes = new Sprite();
        shapes.addChild(hole(10, 10, 1.0));
        shapes.addChild(hole(55, 55, 0.5));
        a.draw(shapes, null, null, BlendMode.ERASE);
        show(a, 0);

        // Erased by a child's blend mode under a plain draw.
        var b = new BitmapData(100, 100, false, 0xFF20A040);
        var layered = new Sprite();
        var cut = hole(30, 30, 1.0);
        cut.blendMode = BlendMode.ERASE;
        layered.addChild(cut);
        b.draw(layered);
        show(b, 100);

        // A transparent bitmap erased the same way lets the backdrop through.
        var c = new BitmapData(100, 100, true, 0xFFE0C020);
        c.draw(hole(10, 10, 1.0), null, null, BlendMode.ERASE);
        show(c, 200);

        for (p in [[20, 20], [70, 70], [5, 5], [95, 95]]) probe(a, p[0], p[1], 0);
        for (p in [[40, 40], [5, 5]]) probe(b, p[0], p[1], 100);
        for (p in [[20, 20], [60, 60]]) probe(c, p[0], p[1], 200);
    }
}
