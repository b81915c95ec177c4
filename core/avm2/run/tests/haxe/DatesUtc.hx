// Date in UTC where ECMAScript and the player agree: the UTC getters of
// 20,000 random instants (4,000 in the sanitizers' builds) within ±8.2e15 ms (the player's dates end in year
// 262142, ECMAScript's at ±8.64e15 ms), the UTC setters with random
// component sets (out of range ones carrying over), and Date.UTC of years
// from 0 (the player adds 1900 to negative years too). node runs the
// JavaScript build for the expected text.
class DatesUtc {
    // A generator exact in doubles on both sides.
    static var seed:Float = 987654321;

    static function next():Float {
        seed = (seed * 16807) % 2147483647;
        return seed / 2147483647;
    }

    static function pick(lo:Float, hi:Float):Float return Math.ffloor(lo + next() * (hi - lo));

    static function make(t:Float):Dynamic {
        #if flash
        var c:Dynamic = untyped __global__["Date"];
        return untyped __new__(c, t);
        #else
        return js.Syntax.code("new Date({0})", t);
        #end
    }

    static function utc(y:Float, mo:Float, d:Float, h:Float, mi:Float, s:Float, ms:Float):Float {
        #if flash
        var c:Dynamic = untyped __global__["Date"];
        #else
        var c:Dynamic = js.Syntax.code("Date");
        #end
        return c.UTC(y, mo, d, h, mi, s, ms);
    }

    static function parts(d:Dynamic):String {
        return d.getUTCFullYear() + "-" + d.getUTCMonth() + "-" + d.getUTCDate() + " " + d.getUTCHours() + ":"
            + d.getUTCMinutes() + ":" + d.getUTCSeconds() + "." + d.getUTCMilliseconds() + " w" + d.getUTCDay() + " "
            + d.getTime();
    }

    static function main() {
        for (i in 0...#if sanitized 4000 #else 20000 #end) {
            var t = pick(-8.2e15, 8.2e15);
            var d = make(t);
            var line = parts(d);
            switch (i % 7) {
                case 0:
                    d.setUTCFullYear(pick(-270000, 270000), pick(-30, 30), pick(-100, 100));
                case 1:
                    d.setUTCMonth(pick(-500, 500), pick(-1000, 1000));
                case 2:
                    d.setUTCDate(pick(-100000, 100000));
                case 3:
                    d.setUTCHours(pick(-1e6, 1e6), pick(-1e4, 1e4), pick(-1e5, 1e5), pick(-1e6, 1e6));
                case 4:
                    d.setUTCMinutes(pick(-1e7, 1e7), pick(-100, 100));
                case 5:
                    d.setUTCSeconds(pick(-1e9, 1e9), pick(-1e4, 1e4));
                default:
                    d.setUTCMilliseconds(pick(-1e12, 1e12));
            }
            // Past year 262142 (and in ECMAScript past ±8.64e15 ms) a date is
            // invalid on one side only.
            var after:Float = d.getTime();
            line += " | " + (Math.isNaN(after) || Math.abs(after) > 8.2e15 ? "outside" : parts(d));
            var u = utc(pick(0, 250000), pick(-30, 30), pick(-100, 100), pick(-100, 100), pick(-1e4, 1e4),
                pick(-1e5, 1e5), pick(-1e8, 1e8));
            line += " | " + u;
            Out.line(line);
        }
    }
}
