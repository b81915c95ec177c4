// The ten filter classes set on Sprites and read back, the limits of the
// conversion and its refusals; the filtered Sprites stay on the stage for the
// harness frame (one 60 x 60 cell each, a red square in its middle).
import flash.display.Sprite;
import flash.filters.*;

class OwnFilter extends BitmapFilter {
    public function new() super();
}

class DerivedConvolution extends ConvolutionFilter {
    public function new() super(2, 1, [1, 2], 3);
}

class Filters {
    static function out(s:String) flash.Lib.trace(s);

    static function cell(i:Int):Sprite {
        var s = new Sprite();
        s.graphics.beginFill(0xFF0000);
        s.graphics.drawRect(20, 20, 20, 20);
        s.graphics.endFill();
        s.x = (i % 5) * 60;
        s.y = Std.int(i / 5) * 60;
        flash.Lib.current.addChild(s);
        return s;
    }

    static function fields(o:Dynamic, names:Array<String>):String {
        var parts = [];
        for (n in names) parts.push(n + "=" + Std.string(Reflect.getProperty(o, n)));
        return parts.join(" ");
    }

    static function randomBytes(n:Int):flash.utils.ByteArray
        return untyped __global__["flash.crypto.generateRandomBytes"](n);

    static function back(s:Sprite):Dynamic return s.filters[0];

    static function guard(label:String, f:Void->Void) {
        try {
            f();
            out(label + " ok");
        } catch (e:flash.errors.Error) {
            out(label + " " + e.name + ": " + e.message);
        }
    }

    static function main() {
        var all:Array<BitmapFilter> = [
            new BevelFilter(5, 45, 0xFFFF00, 0.5, 0x0000FF, 0.75, 6, 4, 2.5, 2, untyped "outer", false),
            new BlurFilter(5, 3, 2),
            new ColorMatrixFilter([0.5, 0.1, 0, 0, 10, 0, 1, 0, 0, 0, 0.2, 0, 0.3, 0, 0, 0, 0, 0, 1, 0]),
            new ConvolutionFilter(3, 3, [0, 1, 0, 1, 4, 1, 0, 1, 0], 8, 0, true, true, 0, 0),
            new DisplacementMapFilter(null, new flash.geom.Point(3, 4), 1, 2, 5, 6, untyped "clamp", 0x112233, 0.5),
            new DropShadowFilter(4, 45, 0x000080, 0.5, 3, 3, 1.5, 1, false, false, false),
            new GlowFilter(0x00FF00, 0.5, 5, 5, 2, 2, false, false),
            new GradientBevelFilter(4, 30, [0xFFFFFF, 0x808080, 0], [1, 0.5, 1], [0, 128, 255], 4, 4, 1, 1, untyped "inner", false),
            new GradientGlowFilter(3, 60, [0xFF0000, 0x0000FF], [0.25, 1], [0, 255], 6, 6, 2, 1, untyped "outer", true),
        ];
        for (i in 0...all.length) cell(i).filters = [all[i]];
        var kids = flash.Lib.current;
        // Read back.
        out("bevel " + fields(back(cast kids.getChildAt(0)), ["distance", "angle", "highlightColor", "highlightAlpha", "shadowColor", "shadowAlpha", "blurX", "blurY", "strength", "quality", "type", "knockout"]));
        out("blur " + fields(back(cast kids.getChildAt(1)), ["blurX", "blurY", "quality"]));
        out("matrix " + back(cast kids.getChildAt(2)).matrix.join(","));
        out("convolution " + fields(back(cast kids.getChildAt(3)), ["matrixX", "matrixY", "divisor", "bias", "preserveAlpha", untyped "clamp", "color", "alpha"]) + " m=" + back(cast kids.getChildAt(3)).matrix.join(","));
        var d = back(cast kids.getChildAt(4));
        out("displacement " + fields(d, ["mapBitmap", "componentX", "componentY", "scaleX", "scaleY", "mode", "color", "alpha"]) + " point=" + d.mapPoint.x + "," + d.mapPoint.y);
        out("shadow " + fields(back(cast kids.getChildAt(5)), ["distance", "angle", "color", "alpha", "blurX", "blurY", "strength", "quality", untyped "inner", "knockout", "hideObject"]));
        out("glow " + fields(back(cast kids.getChildAt(6)), ["color", "alpha", "blurX", "blurY", "strength", "quality", untyped "inner", "knockout"]));
        var g = back(cast kids.getChildAt(7));
        out("gradient bevel " + fields(g, ["distance", "angle", "blurX", "blurY", "strength", "quality", "type", "knockout"]) + " colors=" + g.colors.join(",") + " alphas=" + g.alphas.join(",") + " ratios=" + g.ratios.join(","));
        g = back(cast kids.getChildAt(8));
        out("gradient glow " + fields(g, ["distance", "angle", "type", "knockout"]) + " colors=" + g.colors.join(",") + " alphas=" + g.alphas.join(",") + " ratios=" + g.ratios.join(","));
        out("copies " + (back(cast kids.getChildAt(1)) != back(cast kids.getChildAt(1))));

        // Limits, on a Sprite off the stage.
        var s = new Sprite();
        function one(f:BitmapFilter):Dynamic {
            s.filters = [f];
            return s.filters[0];
        }
        out("blur limits " + fields(one(new BlurFilter(-5, Math.NaN, 20)), ["blurX", "blurY", "quality"]) + " " + fields(one(new BlurFilter(1000, 1, -3)), ["blurX", "quality"]));
        out("strength " + one(new GlowFilter(0, 1, 1, 1, 2.5)).strength + " " + one(new GlowFilter(0, 1, 1, 1, 300)).strength + " " + one(new GlowFilter(0, 1, 1, 1, -1)).strength);
        out("alpha " + one(new GlowFilter(0, 2)).alpha + " " + one(new GlowFilter(0, -1)).alpha + " " + one(new GlowFilter(0, Math.NaN)).alpha);
        out("colour " + one(new GlowFilter(0xFF112233)).color);
        out("hide inner " + fields(one(new DropShadowFilter(4, 45, 0, 1, 4, 4, 1, 1, true, false, true)), ["inner", "hideObject", "quality"]));
        out("types " + one(new BevelFilter(4, 45, 0, 1, 0, 1, 4, 4, 1, 1, untyped "INNER")).type + " " + one(new BevelFilter(4, 45, 0, 1, 0, 1, 4, 4, 1, 1, untyped "null")).type + " " + one(new BevelFilter(4, 45, 0, 1, 0, 1, 4, 4, 1, 1, untyped "inner")).type);
        var stops = one(new GradientGlowFilter(4, 45, [1, 2, 3], [0.5], [10, 20]));
        out("stops " + stops.colors.join(",") + " / " + stops.alphas.join(",") + " / " + stops.ratios.join(","));
        var holes = [1.0];
        holes[2] = 1;
        var hole = one(new GradientGlowFilter(4, 45, [1, 2], cast holes, [10, 20]));
        out("hole " + hole.alphas.join(","));
        var cm = new ColorMatrixFilter();
        cm.matrix = [for (k in 0...25) k + 1];
        out("matrix 25 " + one(cm).matrix.join(","));
        cm.matrix = [1, 2, 3, 4, 5];
        out("matrix 5 " + one(cm).matrix.join(","));
        out("convolution pad " + one(new ConvolutionFilter(3, 3, [1, 2, 3, 4])).matrix.join(","));
        var wide = one(new ConvolutionFilter(300, 1, [1]));
        out("convolution 300 " + wide.matrixX + " " + wide.matrix.length);
        var huge = one(new ConvolutionFilter(65536, 65536, [1]));
        out("convolution 65536 " + huge.matrixX + " " + huge.matrixY + " " + huge.matrix.length);
        var big = one(new ConvolutionFilter(100000, 40000, []));
        out("convolution 100000x40000 " + big.matrixX + " " + big.matrixY + " " + big.matrix.length);
        var sparseMatrix:Array<Float> = [1, 2];
        sparseMatrix[2000000000] = 3;
        var sparseConvolution = new ConvolutionFilter(2, 2);
        sparseConvolution.matrix = sparseMatrix;
        var sc = one(sparseConvolution);
        out("sparse matrix " + sc.matrix.join(","));
        var sparseList:Array<Dynamic> = [];
        sparseList[2000000000] = new BlurFilter(9, 9, 1);
        s.filters = cast sparseList;
        out("sparse list " + s.filters.length + " " + (s.filters[0] : Dynamic).blurX);
        out("component " + one(new DisplacementMapFilter(null, null, cast 4294967295.0, 0)).componentX);

        // Refusals: the old filters stay.
        s.filters = [new BlurFilter(7, 7, 1)];
        guard("mode Wrap", function() s.filters = [new DisplacementMapFilter(null, null, 0, 0, 0, 0, untyped "Wrap")]);
        var withNumber:Array<Dynamic> = [new BlurFilter(), 5];
        guard("number", function() s.filters = cast withNumber);
        // Made by name: the class names a Shader type the library has no class for.
        var shaderFilter:Dynamic = untyped __new__(__global__["flash.filters.ShaderFilter"], null);
        guard("null shader", function() s.filters = [shaderFilter]);
        guard("own filter", function() new OwnFilter());
        guard("base filter", function() new BitmapFilter());
        out("kept " + s.filters.length + " " + (s.filters[0] : Dynamic).blurX);
        var derived = one(new DerivedConvolution());
        out("derived " + derived.matrixX + " " + derived.divisor + " " + derived.matrix.join(","));
        var withHole:Array<BitmapFilter> = [];
        withHole[1] = new BlurFilter();
        s.filters = withHole;
        out("hole list " + s.filters.length);
        s.filters = null;
        out("cleared " + s.filters.length);
        out("random " + randomBytes(1).length + " " + randomBytes(1024).length);
        guard("random 0", function() randomBytes(0));
        guard("random 1025", function() randomBytes(1025));
    }
}
