// Fixed-length vectors (flash.Vector in the movie) of ints, Numbers and
// Strings: filled, copied, blitted, sorted, mapped and joined. node runs the
// JavaScript build for the expected text.
import haxe.ds.Vector;

class Vectors {
    static function main() {
        var v = new Vector<Int>(6);
        for (i in 0...v.length) v[i] = (i * 7) % 5;
        Out.line("v " + v.join(",") + " len " + v.length);
        var c = v.copy();
        c.sort(function(a, b) return a - b);
        Out.line("sorted " + c.join(",") + " original " + v.join(","));
        var w = new Vector<Int>(4);
        Vector.blit(v, 1, w, 0, 4);
        Out.line("blit " + w.join(","));
        var names = Vector.fromArrayCopy(["pear", "apple", "fig"]);
        names.sort(function(a, b) return a < b ? -1 : (a > b ? 1 : 0));
        Out.line("names " + names.join(" ") + " " + names.toArray().length);
        var lens = names.map(function(s) return s.length);
        var total = 0;
        for (i in 0...lens.length) total += lens[i];
        Out.line("lens " + lens.join(",") + " total " + total);
        var f = new Vector<Float>(4);
        f[0] = 1.5;
        f[1] = -2.25;
        f[2] = 1e21;
        f[3] = 0.1;
        // Typed: copy's own type parameter is otherwise left free, and the
        // movie then coerces the copy to Vector.<int>.
        var fs:Vector<Float> = f.copy();
        fs.sort(function(a, b) return a < b ? -1 : (a > b ? 1 : 0));
        Out.line("floats " + f.join(",") + " sorted " + fs.join(",") + " " + fs.toArray().length);
        var words = Vector.fromArrayCopy(["\u00e9t\u00e9", "\u03b1\u03b2", "zeta", "Alpha"]);
        var upper = words.map(function(s) return s.toUpperCase());
        words.sort(function(a, b) return a < b ? -1 : (a > b ? 1 : 0));
        Out.line("strings " + words.join("|") + " " + upper.join("|"));
    }
}
