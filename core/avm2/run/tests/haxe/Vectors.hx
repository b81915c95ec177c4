// Fixed-length vectors (flash.Vector in the movie): filled, copied, blitted,
// sorted, mapped and joined. node runs the JavaScript build for the
// expected text.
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
    }
}
