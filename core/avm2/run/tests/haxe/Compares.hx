// The six comparisons of numbers as branches on two locals, on a local and
// a constant and on computed values, and as values: ints, fractions, mixed
// ints and fractions, infinities, negative zero and NaN, which compares
// false every way but !=.
class Compares {
    static function branches(a:Float, b:Float):String {
        var s = "";
        if (a < b) s += "<";
        if (a <= b) s += "l";
        if (a > b) s += ">";
        if (a >= b) s += "g";
        if (a == b) s += "=";
        if (a != b) s += "!";
        if (!(a < b)) s += "n";
        return s;
    }

    static function computed(a:Float, b:Float):String {
        var s = "";
        if (a * 1 < b + 0) s += "<";
        if (a * 1 <= b + 0) s += "l";
        if (a * 1 > b + 0) s += ">";
        if (a * 1 >= b + 0) s += "g";
        return s;
    }

    static function values(a:Float, b:Float):String {
        var lt = a < b, le = a <= b, gt = a > b, ge = a >= b;
        return (lt ? "<" : "") + (le ? "l" : "") + (gt ? ">" : "") + (ge ? "g" : "");
    }

    static function ints(a:Int, b:Int):String {
        var s = "";
        if (a < b) s += "<";
        if (a <= b) s += "l";
        if (a > b) s += ">";
        if (a >= b) s += "g";
        if (a < 3) s += "3";
        if (a >= -2) s += "m";
        return s;
    }

    // An int local against constants: each comparison jumping when true and
    // when false, small and large constants, and the bounds of int.
    static function constants(a:Int):String {
        var s = "";
        if (a < 3) s += "<";
        if (a <= 3) s += "l";
        if (a > 3) s += ">";
        if (a >= 3) s += "g";
        if (a == 3) s += "=";
        if (a != 3) s += "!";
        if (!(a < -128)) s += "a";
        if (!(a <= 127)) s += "b";
        if (!(a > 100000)) s += "c";
        if (!(a >= -100000)) s += "d";
        if (a == -2147483648) s += "e";
        if (a != 2147483647) s += "f";
        if (a < -2147483648) s += "h";
        if (a <= 2147483647) s += "i";
        if (a > 2147483647) s += "j";
        if (a >= -2147483648) s += "k";
        var n = 0;
        while (a < 5 && n < 3) n++;
        return s + n;
    }

    static function main() {
        var xs:Array<Float> = [0, 1, -1, 2.5, -2.5, 1e300, -1e300, 1 / 0, -1 / 0, -0.0, Math.NaN, 3];
        for (a in xs) {
            var line = "";
            for (b in xs) line += branches(a, b) + "|" + computed(a, b) + "|" + values(a, b) + " ";
            Out.line(line);
        }
        var ns = [0, 1, -1, 3, -2, 2147483647, -2147483648];
        var line = "";
        for (a in ns) for (b in ns) line += ints(a, b) + " ";
        Out.line(line);
        line = "";
        for (a in [-2147483648, -100001, -100000, -129, -128, -127, 2, 3, 4, 127, 128, 100000, 100001, 2147483647])
            line += constants(a) + " ";
        Out.line(line);
    }
}
