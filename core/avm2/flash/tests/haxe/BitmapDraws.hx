// Sprites with gradient fills, nested transforms and alpha on a white stage,
// drawn into a BitmapData of the stage's size: the rows traced as hex for the
// test to hold against the harness's picture of the same display list.
import flash.display.BitmapData;
import flash.display.GradientType;
import flash.display.Sprite;
import flash.geom.ColorTransform;
import flash.geom.Matrix;
import flash.geom.Point;
import flash.geom.Rectangle;

class BitmapDraws {
    static function out(s:String) flash.Lib.trace(s);

    // Matrix.createGradientBox written out.
    static function box(w:Float, h:Float, r:Float, x:Float, y:Float):Matrix {
        return new Matrix(Math.cos(r) * w / 1638.4, Math.sin(r) * h / 1638.4, -Math.sin(r) * w / 1638.4,
            Math.cos(r) * h / 1638.4, x + w / 2, y + h / 2);
    }

    static function main() {
        var root = flash.Lib.current;
        var a = new Sprite();
        var m = box(60, 40, 0.3, 0, 0);
        a.graphics.beginGradientFill(GradientType.LINEAR, [0xFF0000, 0x0000FF], [1, 0.5], [0, 255], m);
        a.graphics.drawRect(0, 0, 60, 40);
        a.graphics.endFill();
        a.x = 10;
        a.y = 12;
        root.addChild(a);
        var b = new Sprite();
        var rm = box(50, 50, 0, -25, -25);
        b.graphics.beginGradientFill(GradientType.RADIAL, [0xFFFF00, 0x00FF00, 0x003300], [1, 1, 0.8], [0, 128, 255], rm);
        b.graphics.drawCircle(0, 0, 25);
        b.graphics.endFill();
        b.x = 100;
        b.y = 60;
        b.rotation = 30;
        b.scaleX = 1.3;
        root.addChild(b);
        var c = new Sprite();
        c.graphics.beginFill(0x8040C0, 0.6);
        c.graphics.drawRoundRect(0, 0, 70, 30, 12, 12);
        c.graphics.endFill();
        c.x = 40;
        c.y = 75;
        c.alpha = 0.7;
        b.addChild(new Sprite());
        root.addChild(c);

        var picture = new BitmapData(160, 120, false, 0xFFFFFF);
        picture.draw(root);
        for (y in 0...120) {
            var row = "";
            for (x in 0...160)
                row += StringTools.hex(picture.getPixel(x, y), 6);
            out(row);
        }

        // A bitmap drawn at a whole-pixel offset equals the same copyPixels.
        var src = new BitmapData(20, 20, true, 0);
        src.perlinNoise(8, 8, 2, 5, false, true, 15);
        var drawn = new BitmapData(30, 30, true, 0x40FFFFFF);
        var copied = new BitmapData(30, 30, true, 0x40FFFFFF);
        drawn.draw(src, new Matrix(1, 0, 0, 1, 4, 6));
        copied.copyPixels(src, src.rect, new Point(4, 6), null, null, true);
        var clipped = new BitmapData(30, 30, true, 0);
        clipped.draw(src, new Matrix(1, 0, 0, 1, 4, 6), null, null, new Rectangle(0, 0, 10, 10));
        var tinted = new BitmapData(20, 20, true, 0);
        tinted.draw(src, null, new ColorTransform(0.5, 1, 1, 1, 0, 0, 40, 0));
        var bounds = clipped.getColorBoundsRect(0xFF000000, 0, false);
        out("offset draw: " + drawn.compare(copied) + " clip bounds " + bounds.x + " " + bounds.y + " " + bounds.width
            + " " + bounds.height + " tinted " + (tinted.compare(src) != 0));
    }
}
