// Matrix3D's interpolate, interpolateTo and pointAt over a table of cases,
// one line each: the case's name, then the sixteen elements of the result.
// tests/geom/matrix3d_interp.py makes the same lines its own way.
import flash.geom.Matrix3D;
import flash.geom.Vector3D;
import flash.Vector;

class Geom3DInterp {
    // "s sx sy sz r deg ax ay az t tx ty tz": appended in that order.
    static function make(steps:Array<Float>):Matrix3D {
        var m = new Matrix3D();
        var i = 0;
        while (i < steps.length) {
            var kind = steps[i];
            if (kind == 0) m.appendScale(steps[i + 1], steps[i + 2], steps[i + 3]);
            else if (kind == 1) m.appendRotation(steps[i + 1], new Vector3D(steps[i + 2], steps[i + 3], steps[i + 4]));
            else m.appendTranslation(steps[i + 1], steps[i + 2], steps[i + 3]);
            i += kind == 1 ? 5 : 4;
        }
        return m;
    }

    static function line(name:String, m:Matrix3D) {
        var s = name;
        for (x in m.rawData) s += " " + x;
        flash.Lib.trace(s);
    }

    static function main() {
        // Kind codes: 0 scale, 1 rotation, 2 translation.
        var pairs:Array<Array<Array<Float>>> = [
            [[], []],
            [[], [2, 10, -20, 30]],
            [[2, 1, 2, 3], [2, -5, 0, 8]],
            [[], [1, 90, 1, 0, 0]],
            [[], [1, 90, 0, 1, 0]],
            [[], [1, 90, 0, 0, 1]],
            [[1, 90, 1, 0, 0], [1, 90, 0, 1, 0]],
            [[0, 2, 2, 2, 1, 90, 0, 0, 1, 2, 5, 0, 0], [0, 1, 3, 1, 1, 90, 1, 0, 0, 2, 0, 4, -2]],
            [[1, 170, 0, 0, 1], [1, -170, 0, 0, 1]],
            [[1, 30, 1, 2, 3, 2, 1, 1, 1], [0, 0.5, 4, 2, 1, -120, -1, 0, 2]],
        ];
        var percents = [0, 0.25, 0.5, 1];
        for (i in 0...pairs.length) {
            for (p in percents) {
                var a = make(pairs[i][0]), b = make(pairs[i][1]);
                line("interpolate " + i + " " + p, Matrix3D.interpolate(a, b, p));
                var c = a.clone();
                c.interpolateTo(b, p);
                line("interpolateTo " + i + " " + p, c);
            }
        }
        var starts:Array<Array<Float>> = [[], [2, 1, 2, 3], [0, 2, 3, 0.5, 1, 40, 0, 1, 0, 2, -1, 0, 4]];
        var targets:Array<Array<Float>> = [
            [10, 0, 0], [-10, 0, 0], [0, 0, 10], [0, 0, -10], [0, 10, 0], [5, 5, 5], [3, -4, 12], [-2, 7, -1]
        ];
        for (i in 0...starts.length) {
            for (j in 0...targets.length) {
                var t = targets[j];
                var m = make(starts[i]);
                m.pointAt(new Vector3D(t[0], t[1], t[2]));
                line("pointAt " + i + " " + j, m);
                var n = make(starts[i]);
                n.pointAt(new Vector3D(t[0], t[1], t[2]), new Vector3D(1, 0, 0), new Vector3D(0, 0, 1));
                line("pointAtWith " + i + " " + j, n);
            }
        }
        flash.Lib.trace("done");
    }
}
