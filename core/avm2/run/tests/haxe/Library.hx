// The top-level library's core where ECMAScript agrees: String methods on
// Latin-1 and UTF-16 text, sorts by a comparator, Math at exact values,
// number texts and parsing, Array methods with holes and negative indices,
// escape, unescape and the URI coders. node runs the JavaScript build for the
// expected text.
class Library {
    // The runtime's package-level functions by name.
    static function global(name:String):String->String {
        #if flash
        return switch (name) {
            case "escape": untyped __global__["escape"];
            case "unescape": untyped __global__["unescape"];
            case "encodeURI": untyped __global__["encodeURI"];
            default: untyped __global__["decodeURI"];
        }
        #else
        return js.Lib.eval(name);
        #end
    }

    static function main() {
        for (s in ["caf\u00e9 cr\u00e8me", "\u03b1\u03b2\u03b3 abc \u03b1\u03b2", "plain ascii text"]) {
            Out.line("len " + s.length + " upper " + s.toUpperCase() + " lower " + s.toLowerCase());
            Out.line("sub " + s.substring(2, 6) + "|" + s.substring(6, 2) + "|" + s.substr(1, 4) + "|" + s.substr(3));
            Out.line("at " + s.charAt(0) + s.charAt(4) + " " + s.charCodeAt(1) + " " + s.charCodeAt(5));
            Out.line("find " + s.indexOf("a") + " " + s.indexOf("a", 3) + " " + s.lastIndexOf("a") + " " + s.lastIndexOf("a", 4)
                + " " + s.indexOf("") + " " + s.indexOf("zz"));
            Out.line("split " + s.split(" ").join("/") + " " + s.split("").length);
        }
        Out.line("codes " + String.fromCharCode(233) + String.fromCharCode(945) + String.fromCharCode(65));

        var nums = [5.5, -2, 17, 0, 3.25, -40, 1e6, 8];
        nums.sort(function(a, b) return a < b ? -1 : (a > b ? 1 : 0));
        Out.line("numbers " + nums.join(","));
        nums.sort(function(a, b) return a > b ? -1 : (a < b ? 1 : 0));
        Out.line("down " + nums.join(","));
        var words = ["pear", "Apple", "fig", "apple", "Banana", "kiwi"];
        words.sort(function(a, b) return a < b ? -1 : (a > b ? 1 : 0));
        Out.line("words " + words.join(","));
        var lengths = ["ccc", "a", "bbbb", "dd"];
        lengths.sort(function(a, b) return a.length - b.length);
        Out.line("lengths " + lengths.join(","));
        // Ints and fractions through Float parameters, a method closure, a
        // comparator that throws.
        var mixed:Array<Float> = [3, -1.5, 2, 1e-3, -7, 4.25, 0, 9, -0.5, 1 << 30, -2147483648.0];
        var calls = 0;
        mixed.sort(function(a:Float, b:Float) {
            calls++;
            return a < b ? -1 : (a > b ? 1 : 0);
        });
        Out.line("mixed " + mixed.join(",") + " " + (calls > 0));
        mixed.sort(new Near(2.1).compare);
        Out.line("near " + mixed.join(","));
        try {
            mixed.sort(function(a:Float, b:Float):Int throw new Stop(a + b));
        } catch (e:Stop) {
            Out.line("thrown " + (e.at == e.at) + " " + mixed.join(","));
        }

        Out.line("pow " + Math.pow(2, 10) + " " + Math.pow(2, -2) + " " + Math.pow(10, 3) + " " + Math.pow(-3, 3));
        Out.line("round " + Math.round(2.5) + " " + Math.round(-2.5) + " " + Math.round(-2.6) + " " + Math.round(7.49));
        Out.line("floor " + Math.floor(-0.5) + " " + Math.ceil(4.1) + " " + Math.abs(-7.25) + " " + Math.sqrt(144));
        Out.line("max " + Math.max(3, 9) + " " + Math.min(3, 9) + " " + Math.max(-1, -5) + " " + Math.isNaN(Math.max(1, Math.NaN)));
        Out.line("parse " + Std.parseInt("42") + " " + Std.parseInt("-17") + " " + Std.parseInt("0x1F") + " " + Std.parseFloat("3.5e2")
            + " " + Std.parseFloat("  -0.25x"));
        var a = [1, 2, 3, 4, 5];
        Out.line("slice " + a.slice(-2).join(",") + " " + a.slice(1, -1).join(",") + " " + a.slice(3, 1).length);
        var b = a.copy();
        var removed = b.splice(-3, 2);
        Out.line("splice " + removed.join(",") + " " + b.join(",") + " " + b.splice(1, -5).length + " " + b.join(","));
        Out.line("index " + a.indexOf(3) + " " + a.indexOf(3, -2) + " " + a.indexOf(1, 1) + " " + a.lastIndexOf(2, -10)
            + " " + a.lastIndexOf(5, -1));
        var c = [3, 1, 2];
        c.reverse();
        c.unshift(9);
        c.push(7);
        Out.line("order " + c.join(",") + " " + c.shift() + " " + c.pop() + " " + c.join(","));
        var holes = [1];
        holes[4] = 5;
        Out.line("holes " + holes.length + " " + holes.join("-") + " " + holes.concat([6]).join("-"));
        holes.reverse();
        Out.line("reversed " + holes.join("-") + " " + holes.indexOf(1));
        c.insert(1, 8);
        c.insert(-1, 6);
        Out.line("insert " + c.join(",") + " " + c.remove(8) + " " + c.join(","));
        Out.line("walks " + a.map(function(x) return x * 2).join(",") + " " + a.filter(function(x) return x % 2 == 1).join(","));
        Out.line("uri " + StringTools.urlEncode("a b/c?d=\u00e9\u20ac&") + " " + StringTools.urlDecode("%E2%82%AC%20x%2F"));
        Out.line("escape " + global("escape")("a b@*_+-./\u00e9\u20ac") + " " + global("unescape")("%41%u0042%zz%"));
        Out.line("encodeURI " + global("encodeURI")("http://x/a b?c=d#e") + " " + global("decodeURI")("%2F%20%23%C3%A9"));
        Out.line("text " + 0.1 + " " + 1e21 + " " + 123456789012 + " " + (-0.000001) + " " + 1.5e-7 + " " + (0.1 + 0.2));
    }
}

// A thrown value of the player's Error class in the movie, so that no
// wrapper is involved.
#if flash
class Stop extends flash.errors.Error {
    public var at:Float;

    public function new(at:Float) {
        super("stop");
        this.at = at;
    }
}
#else
class Stop {
    public var at:Float;

    public function new(at:Float) this.at = at;
}
#end

// Orders by distance to a point of its own.
class Near {
    var at:Float;

    public function new(at:Float) {
        this.at = at;
    }

    public function compare(a:Float, b:Float):Int {
        final da = Math.abs(a - at), db = Math.abs(b - at);
        return da < db ? -1 : (da > db ? 1 : 0);
    }
}
