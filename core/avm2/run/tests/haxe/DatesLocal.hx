// Local time by the player's two zone rules: the local getters of random
// instants (rule 1: the host offset only when it is the standard one plus
// exactly an hour), and instants built from local components (rule 2: a
// skipped or repeated hour is read with the standard offset). The test runs
// it in three zones against local_model.py.
class DatesLocal {
    // A generator exact in doubles (the model draws the same values).
    static var seed:Float = 424242;

    static function next():Float {
        seed = (seed * 16807) % 2147483647;
        return seed / 2147483647;
    }

    static function pick(lo:Float, hi:Float):Float return Math.ffloor(lo + next() * (hi - lo));

    static function main() {
        var c:Dynamic = untyped __global__["Date"];
        for (i in 0...3000) {
            var t = pick(-2.2e12, 4.1e12);
            var d:Dynamic = untyped __new__(c, t);
            flash.Lib.trace("at " + t + " " + d.getFullYear() + "-" + d.getMonth() + "-" + d.getDate() + " " + d.getHours()
                + ":" + d.getMinutes() + " " + d.getTimezoneOffset());
        }
        for (i in 0...3000) {
            var y = pick(1900, 2100), mo = pick(0, 12), day = pick(1, 29), h = pick(0, 24), mi = pick(0, 60);
            var d:Dynamic = untyped __new__(c, y, mo, day, h, mi);
            flash.Lib.trace("local " + y + "-" + mo + "-" + day + " " + h + ":" + mi + " " + d.getTime());
        }
        // The edges: New York's skipped and repeated hours, Lord Howe's
        // half hours, Kolkata's historical offsets.
        var edges = [[2021, 2, 14, 2, 30], [2021, 2, 14, 3, 0], [2021, 10, 7, 1, 30], [2021, 10, 7, 0, 59],
            [2021, 9, 3, 2, 15], [2021, 3, 4, 1, 45], [2021, 3, 4, 2, 0], [1942, 5, 1, 12, 0], [1945, 9, 15, 0, 0]];
        for (e in edges) {
            var d:Dynamic = untyped __new__(c, e[0], e[1], e[2], e[3], e[4]);
            flash.Lib.trace("edge " + e.join("-") + " " + d.getTime() + " " + d.getHours() + ":" + d.getMinutes() + " "
                + d.getTimezoneOffset());
        }
    }
}
