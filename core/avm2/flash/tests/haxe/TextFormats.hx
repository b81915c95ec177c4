// TextFormat's nineteen attributes: unset reads null, the whole-number rule
// (ties to even, outside int32 the minimum), colours as signed ints, fonts
// cut at 64 units, the named values (the reading edges laid out as left and
// right) and their errors, tab stop conversion,
// and conversions that run script before the record is written.
import flash.text.TextFormat;

class TextFormats {
    static function out(s:String) flash.Lib.trace(s);

    static var names = ["align", "blockIndent", "bold", "bullet", "color", "display", "font", "indent", "italic",
        "kerning", "leading", "leftMargin", "letterSpacing", "rightMargin", "size", "tabStops", "target", "underline",
        "url"];

    static function attempt(what:String, f:Void->Void) {
        try {
            f();
            out(what + " ok");
        } catch (e:flash.errors.Error) {
            out(what + " throws " + e.name + " " + e.errorID);
        } catch (e:Dynamic) {
            out(what + " throws " + Std.string(e));
        }
    }

    static function main() {
        var fresh:Dynamic = new TextFormat();
        var unset = [];
        for (n in names) if (Reflect.getProperty(fresh, n) != null) unset.push(n);
        out("new: set attributes [" + unset.join(",") + "]");
        var sized:Dynamic = untyped __new__(TextFormat, null, 20);
        var others = [];
        for (n in names) if (n != "size" && Reflect.getProperty(sized, n) != null) others.push(n);
        out("made with size 20: size " + sized.size + " others [" + others.join(",") + "]");

        var f:Dynamic = new TextFormat();
        var sizes:Array<Dynamic> = [12.5, 13.5, -0.5, 3000000000.0, Math.POSITIVE_INFINITY, Math.NEGATIVE_INFINITY, Math.NaN,
            -3000000000.0, "7.5"];
        for (v in sizes) {
            f.size = v;
            var r:Float = f.size;
            out("size " + Std.string(v) + " reads " + r + (r == 0 && 1 / r < 0 ? " (negative zero)" : ""));
        }
        f.letterSpacing = 1.5;
        out("letterSpacing 1.5 reads " + f.letterSpacing);
        f.letterSpacing = Math.NaN;
        out("letterSpacing NaN reads " + f.letterSpacing);
        f.leading = 2.5;
        f.indent = -1.5;
        f.blockIndent = 7.49;
        f.leftMargin = 0.5;
        f.rightMargin = 1.5;
        out("leading " + f.leading + " indent " + f.indent + " blockIndent " + f.blockIndent + " leftMargin "
            + f.leftMargin + " rightMargin " + f.rightMargin);
        var colors:Array<Dynamic> = [0xFF0000, -1, 0x80000000 * 1.0, 4294967296.0 + 5, "0x123"];
        for (c in colors) {
            f.color = c;
            out("color " + Std.string(c) + " reads " + f.color);
        }
        attempt("align Left", function() f.align = "Left");
        out("align after Left " + f.align);
        attempt("align Start", function() f.align = "Start");
        for (a in ["left", "right", "center", "justify", "start", "end"]) {
            f.align = a;
            out("align " + a + " reads " + f.align);
        }
        f.align = null;
        out("align null reads " + f.align);
        // A field reads left to right: start lays out as left, end as right.
        var lineX = new Map<String, Float>();
        for (a in ["left", "start", "right", "end"]) {
            var field = new flash.text.TextField();
            field.width = 200;
            field.text = "ab";
            var format:Dynamic = new TextFormat();
            format.align = a;
            field.setTextFormat(format);
            lineX.set(a, field.getLineMetrics(0).x);
            out("field align " + a + " reads " + field.getTextFormat().align);
        }
        out("start lays out as left " + (lineX.get("start") == lineX.get("left")) + ", end as right "
            + (lineX.get("end") == lineX.get("right")) + ", right past left " + (lineX.get("right") > lineX.get("left") + 100));
        for (d in ["block", "inline", "none", "blocky"]) {
            f.display = d;
            out("display " + d + " reads " + f.display);
        }
        f.display = "inline";
        attempt("display null", function() f.display = null);
        out("display after null " + f.display);
        var long = "";
        for (i in 0...70) long += String.fromCharCode(65 + i % 26);
        f.font = long;
        out("font of 70 reads " + f.font.length + " " + f.font.substr(60));
        f.font = null;
        out("font null reads " + f.font);
        var holey:Array<Dynamic> = [];
        holey[1] = "7.5";
        holey[2] = 1.5;
        holey[3] = 2.5;
        holey[4] = -0.5;
        holey[5] = Math.NaN;
        holey[6] = 3e9;
        holey[7] = "10";
        f.tabStops = holey;
        out("tabStops read " + f.tabStops.join(","));
        out("tabStops fresh each read " + (f.tabStops != f.tabStops));
        var read:Array<Dynamic> = f.tabStops;
        read[0] = 99;
        out("tabStops unchanged by the read array " + f.tabStops[0]);
        f.tabStops = [];
        out("tabStops empty reads " + (f.tabStops == null ? "null" : "[" + f.tabStops.join(",") + "]"));
        for (b in ([("false" : Dynamic), 0, 1, "", Math.NaN, {}] : Array<Dynamic>)) {
            f.bold = b;
            out("bold " + Std.string(b) + " reads " + f.bold);
        }
        f.url = "http://a/b";
        f.target = "_blank";
        f.underline = true;
        f.italic = 0;
        f.kerning = 1;
        f.bullet = "x";
        out("url " + f.url + " target " + f.target + " underline " + f.underline + " italic " + f.italic
            + " kerning " + f.kerning + " bullet " + f.bullet);
        // A valueOf that reads and writes the same format sees the old value.
        var g:Dynamic = new TextFormat();
        g.size = 10;
        var sneaky:Dynamic = {};
        sneaky.valueOf = function() {
            out("valueOf sees size " + g.size);
            g.size = 30;
            return 40;
        };
        g.size = sneaky;
        out("after valueOf size " + g.size);
        var failing:Dynamic = {};
        failing.valueOf = function() throw new flash.errors.Error("no number", 42);
        attempt("size from a throwing valueOf", function() g.size = failing);
        out("size kept " + g.size);
        var stops:Array<Dynamic> = [1, failing, 3];
        g.tabStops = [5];
        attempt("tabStops with a throwing element", function() g.tabStops = stops);
        out("tabStops kept " + g.tabStops.join(","));
    }
}
