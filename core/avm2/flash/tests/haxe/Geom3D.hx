// Matrix3D, Transform and PerspectiveProjection as a script meets them: the
// random pairs of the node model (tests/geom/matrix3d_model.js) through the
// natives, one line per operation, then the fixed values of the classes.
import flash.geom.Matrix3D;
import flash.geom.Orientation3D;
import flash.geom.PerspectiveProjection;
import flash.geom.Transform;
import flash.geom.Vector3D;
import flash.Vector;

class Geom3D {
    static function out(s:String) flash.Lib.trace(s);

    static var seed:Float = 777;

    static function next():Float {
        seed = (seed * 16807) % 2147483647;
        return (seed / 2147483647) * 20 - 10;
    }

    static function matrix():Matrix3D {
        var v = new Vector<Float>();
        for (k in 0...16) v.push(next());
        return new Matrix3D(v);
    }

    static function line(i:Int, name:String, v:Vector<Float>) {
        var s = i + " " + name;
        for (x in v) s += " " + x;
        out(s);
    }

    static function flat(parts:Vector<Vector3D>):Vector<Float> {
        var v = new Vector<Float>();
        for (p in parts) {
            v.push(p.x);
            v.push(p.y);
            v.push(p.z);
            v.push(p.w);
        }
        return v;
    }

    static function guard(label:String, f:Void->Void) {
        try {
            f();
            out(label + " ok");
        } catch (e:flash.errors.Error) {
            out(label + " " + e.name + ": " + e.message);
        }
    }

    static function main() {
        for (i in 0...200) {
            var a = matrix(), b = matrix();
            var vin = new Vector<Float>();
            for (k in 0...9) vin.push(next());
            var ap = a.clone();
            ap.append(b);
            line(i, "append", ap.rawData);
            var pp = a.clone();
            pp.prepend(b);
            line(i, "prepend", pp.rawData);
            var inv = a.clone();
            if (inv.invert()) line(i, "invert", inv.rawData) else out(i + " invert false");
            line(i, "eulerAngles", flat(a.decompose()));
            line(i, "axisAngle", flat(a.decompose(Orientation3D.AXIS_ANGLE)));
            line(i, "quaternion", flat(a.decompose(Orientation3D.QUATERNION)));
            var re = new Matrix3D();
            re.recompose(a.decompose());
            line(i, "recompose", re.rawData);
            var vout = new Vector<Float>();
            a.transformVectors(vin, vout);
            line(i, "vectors", vout);
        }
        // Fixed values.
        var m = new Matrix3D();
        out("identity " + m.rawData.join(","));
        var raw = m.rawData;
        raw[0] = 0.1;
        m.rawData = raw;
        out("single " + m.rawData[0]);
        var short = new Vector<Float>();
        for (k in 0...15) short.push(2);
        m.rawData = short;
        out("short " + m.rawData[0]);
        guard("scale zero", function() new Matrix3D().appendScale(1, 0, 1));
        guard("scale NaN", function() new Matrix3D().appendScale(1, Math.NaN, 1));
        guard("decompose style", function() new Matrix3D().decompose(untyped "EulerAngles"));
        guard("row null", function() new Matrix3D().copyRowFrom(4, null));
        guard("row 4", function() new Matrix3D().copyRowFrom(4, new Vector3D()));
        var r = new Matrix3D();
        r.appendRotation(90, Vector3D.Z_AXIS);
        var p = r.transformVector(new Vector3D(1, 0, 0));
        out("rotate " + Math.round(p.x * 1e6) / 1e6 + " " + Math.round(p.y * 1e6) / 1e6);
        var fixedOut = new Vector<Float>(3, true);
        var seven = new Vector<Float>();
        for (k in 0...7) seven.push(k);
        guard("fixed vout", function() new Matrix3D().transformVectors(seven, fixedOut));
        var six = new Vector<Float>();
        new Matrix3D().transformVectors(seven, six);
        out("vout " + six.length);
        // PerspectiveProjection.
        var pj = new PerspectiveProjection();
        out("fov " + pj.fieldOfView + " center " + pj.projectionCenter.x + "," + pj.projectionCenter.y);
        out("focal " + pj.focalLength);
        guard("fov 180", function() pj.fieldOfView = 180);
        guard("fov 0", function() pj.fieldOfView = 0);
        pj.fieldOfView = 90;
        out("focal at 90 " + pj.focalLength);
        pj.focalLength = 250;
        out("fov at focal 250 " + pj.fieldOfView);
        var pm = pj.toMatrix3D().rawData;
        out("toMatrix3D " + pm.join(","));
        // Transform.
        var s = new flash.display.Sprite();
        s.x = 3;
        var m3 = new Matrix3D();
        m3.appendTranslation(10.5, 20, 30);
        s.transform.matrix3D = m3;
        out("matrix after 3D " + s.transform.matrix + " x " + s.x + " z " + s.z);
        s.transform.matrix = new flash.geom.Matrix();
        out("matrix3D after matrix " + s.transform.matrix3D);
        out("projection " + s.transform.perspectiveProjection);
        s.transform.perspectiveProjection = new PerspectiveProjection();
        var bound = s.transform.perspectiveProjection;
        out("bound fov " + bound.fieldOfView);
        bound.fieldOfView = 70;
        out("bound after set " + s.transform.perspectiveProjection.fieldOfView);
        var shape = new flash.display.Shape();
        shape.graphics.beginFill(0x000000);
        shape.graphics.drawRect(0, 0, 100, 50);
        shape.x = 10;
        shape.y = 20;
        flash.Lib.current.addChild(shape);
        var pb = shape.transform.pixelBounds;
        out("pixelBounds " + pb.x + " " + pb.y + " " + pb.width + " " + pb.height);
        var moved = new flash.display.Sprite();
        moved.x = 7;
        moved.scaleY = 2;
        moved.transform.colorTransform = new flash.geom.ColorTransform(0.5, 1, 1, 1, 10);
        var copy = new flash.display.Sprite();
        copy.transform = moved.transform;
        out("copied " + copy.x + " " + copy.scaleY + " " + copy.transform.colorTransform.redMultiplier + " " + copy.transform.colorTransform.redOffset);
        guard("transform null", function() copy.transform = null);
        var loose = new Transform(null);
        guard("null transform", function() loose.matrix);
        var cm = s.transform.concatenatedMatrix;
        out("concatenated " + cm.a + " " + cm.b + " " + cm.c + " " + cm.d + " " + cm.tx + " " + cm.ty);
    }
}
