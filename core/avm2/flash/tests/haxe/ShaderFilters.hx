// Shader filters over a kernel the test writes (ShaderKernels.swap, generated:
// red and blue swapped): on a sprite (the right one of two alike), through
// BitmapData.applyFilter and generateFilterRect, and the filter read back.
import flash.display.BitmapData;
import flash.display.Shader;
import flash.display.Sprite;
import flash.filters.ShaderFilter;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.utils.ByteArray;

class ShaderFilters {
    static function out(s:String) flash.Lib.trace(s);

    static function box(x:Float):Sprite {
        var s = new Sprite();
        s.graphics.beginFill(0xC8283C);
        s.graphics.drawRect(0, 0, 32, 32);
        s.x = x;
        flash.Lib.current.addChild(s);
        return s;
    }

    static function main() {
        var b = new ByteArray();
        for (x in ShaderKernels.swap)
            b.writeByte(x);
        var swap = new Shader(b);
        box(0);
        var right = box(32);
        right.filters = [new ShaderFilter(swap)];
        var back:Dynamic = right.filters[0];
        out("read back " + right.filters.length + " " + Std.is(back, ShaderFilter) + " " + (back.shader == swap));

        var source = new BitmapData(4, 4, false, 0xC8283C);
        var dest = new BitmapData(4, 4, false, 0);
        dest.applyFilter(source, new Rectangle(0, 0, 2, 2), new Point(0, 0), new ShaderFilter(swap));
        out("applied " + StringTools.hex(dest.getPixel(0, 0), 6) + " " + StringTools.hex(dest.getPixel(3, 3), 6));
        var r = dest.generateFilterRect(new Rectangle(1, 1, 1, 1), new ShaderFilter(swap));
        out("filter rect " + r.x + " " + r.y + " " + r.width + " " + r.height);
    }
}
