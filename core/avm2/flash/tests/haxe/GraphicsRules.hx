// Graphics members' checks and coercions as a script sees them: the errors
// of the failure table, which check comes first, and the order gradient
// array elements are coerced in.
class GraphicsRules {
    static function say(s:String) flash.Lib.trace(s);

    static function attempt(label:String, f:Void->Void) {
        try {
            f();
            say(label + " ok");
        } catch (e:flash.errors.Error) {
            var m:String = e.message;
            say(label + " " + e.errorID + " " + m);
        }
    }

    static var log:Array<String> = [];

    // An element whose coercion is seen, and may throw.
    static function element(tag:String, value:Float, throws:Bool):Dynamic {
        return {
            valueOf: function():Float {
                log.push(tag);
                if (throws) throw new flash.errors.Error("stopped at " + tag, 7);
                return value;
            }
        };
    }

    static function main() {
        var g = flash.Lib.current.graphics;
        say(g == flash.Lib.current.graphics ? "same true" : "same false");
        attempt("new", function() new flash.display.Graphics());
        attempt("type", function() g.beginGradientFill(cast "conic", null, null, null));
        attempt("null type", function() g.beginGradientFill(null, [0xFF0000], null, null));
        attempt("colors", function() g.beginGradientFill(cast "linear", null, null, null));
        attempt("line colors", function() g.lineGradientStyle(cast "radial", null, [1], [0]));
        attempt("bitmap", function() g.beginBitmapFill(null));
        attempt("line bitmap", function() g.lineBitmapStyle(null));
        attempt("copy", function() g.copyFrom(null));
        attempt("ragged", function() g.beginGradientFill(cast "linear", [0xFF0000, 0xFF00, 0xFF], [1, 1], [0, 1, 2, 3, 4]));
        attempt("one colour", function() g.beginGradientFill(cast "radial", [0xFF0000], null, null));
        // Lengthened to a billion: only the first elements are read.
        var huge:Array<UInt> = [0xFF0000, 0xFF];
        (untyped huge).length = 1000000000;
        attempt("huge", function() g.beginGradientFill(cast "linear", huge, null, null));
        attempt("huge line", function() {
            g.lineStyle(1);
            g.lineGradientStyle(cast "radial", huge, huge, huge);
        });
        say("huge length " + huge.length);
        var colors:Array<UInt> = cast [element("c0", 0xFF, false), element("c1", 0xFF00, false)];
        var alphas:Array<Dynamic> = [element("a0", 1, false), element("a1", 1, true)];
        var ratios:Array<Dynamic> = [element("r0", 0, false), element("r1", 255, false)];
        attempt("coercions", function() g.beginGradientFill(cast "linear", colors, alphas, ratios));
        say(log.join(" "));
        attempt("paths", function() {
            g.lineStyle(2, 0, 1, false, cast "none", cast "square", cast "miter", 10);
            g.lineGradientStyle(cast "linear", [0, 0xFFFFFF], [1, 1], [0, 255]);
            g.moveTo(0 / 0, 5);
            (untyped g).cubicCurveTo(1, 2, 3, 4, 5, 6);
            g.drawRoundRectComplex(0, 0, 10, 10, 1, 2, 3, 4);
            g.copyFrom(g);
            g.clear();
            g.clear();
        });
    }
}
