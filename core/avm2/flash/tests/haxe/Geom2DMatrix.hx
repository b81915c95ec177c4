// flash.geom.Matrix, ColorTransform and Point's remaining members traced for
// fixed values: concat with and without skew, invert's three cases, rotate,
// scale, translate, the point transforms, the boxes, the row and column
// copies, ColorTransform's concat and color, and Point's arithmetic and statics.
import flash.geom.ColorTransform;
import flash.geom.Matrix;
import flash.geom.Point;
import flash.geom.Vector3D;

class Geom2DMatrix {
    static function out(s:String) flash.Lib.trace(s);

    static function v(p:Vector3D):String return p.x + "," + p.y + "," + p.z + "," + p.w;

    static function main() {
        var m = new Matrix(1, 2, 3, 4, 5, 6);
        out("matrix " + m + " " + new Matrix());
        var c = m.clone();
        c.concat(new Matrix(2, 0, 0, 3, 10, 20));
        out("concat " + c + " " + m);
        c = m.clone();
        c.concat(new Matrix(0.5, -1, 2, 0.25, -3, 7));
        out("concat skew " + c);
        c = new Matrix(2, 0, 0, 4, 10, 20);
        c.concat(new Matrix(3, 0, 0, 0.5, 1, 1));
        out("concat scales " + c);
        c.identity();
        out("identity " + c);
        c = new Matrix(2, 0, 0, 4, 10, 20);
        c.invert();
        out("invert scale " + c);
        c = m.clone();
        c.invert();
        out("invert " + c);
        c = new Matrix(1, 2, 2, 4, 5, 6);
        c.invert();
        out("invert singular " + c);
        c = new Matrix(0, 0, 0, 0, 5, 6);
        c.invert();
        out("invert zero " + c);
        c = new Matrix();
        c.rotate(Math.PI / 2);
        out("rotate " + c);
        c = m.clone();
        c.rotate(0.5);
        out("rotate 0.5 " + c);
        c = m.clone();
        c.scale(2, -1);
        c.translate(0.5, -0.25);
        out("scale translate " + c);
        out("points " + m.transformPoint(new Point(1, -1)) + " " + m.deltaTransformPoint(new Point(1, -1)));
        c.createBox(2, 3, 0.5, 10, 20);
        out("box " + c);
        c.createBox(2, 3);
        out("box plain " + c);
        c.createGradientBox(100, 50, Math.PI / 4, 10, 20);
        out("gradient " + c);
        c.createGradientBox(100, 50);
        out("gradient plain " + c);
        c.setTo(9, 8, 7, 6, 5, 4);
        var d = new Matrix();
        d.copyFrom(c);
        out("set and copied " + d);
        var p = new Vector3D(0, 0, 0, 42);
        var rows = [];
        for (i in 0...3) {
            m.copyRowTo(i, p);
            rows.push(v(p));
        }
        out("rows " + rows.join(" "));
        var cols = [];
        for (i in 0...3) {
            m.copyColumnTo(i, p);
            cols.push(v(p));
        }
        out("columns " + cols.join(" "));
        d = new Matrix();
        d.copyRowFrom(0, new Vector3D(10, 20, 30));
        d.copyRowFrom(1, new Vector3D(40, 50, 60));
        d.copyRowFrom(2, new Vector3D(70, 80, 90));
        out("from rows " + d);
        d = new Matrix();
        d.copyColumnFrom(0, new Vector3D(10, 20, 30));
        d.copyColumnFrom(1, new Vector3D(40, 50, 60));
        d.copyColumnFrom(2, new Vector3D(70, 80, 90));
        out("from columns " + d);

        var t = new ColorTransform(0.5, 2, 1, 0.25, 10, -20, 30, 40);
        out("color " + t + " " + t.color + " " + new ColorTransform(1, 1, 1, 1, -1, 0, 0, 0).color);
        t.concat(new ColorTransform(2, 0.5, 3, 4, 100, 50, -10, 8));
        out("color concat " + t);
        var u = new ColorTransform(2, 2, 2, 0.5, 1, 1, 1, 7);
        u.color = 0x123456;
        out("set color " + u + " " + u.color);

        var a = new Point(3, 4), b = new Point(-1, 0.5);
        out("point " + a.add(b) + " " + a.subtract(b) + " " + a.clone() + " " + a.length);
        out("equals " + a.equals(new Point(3, 4)) + " " + a.equals(b) + " " + a.equals(null));
        var n = a.clone();
        n.normalize(10);
        var z = new Point();
        z.normalize(10);
        out("normalize " + n + " " + z);
        n.offset(-1, 0.5);
        out("offset " + n);
        out("distance " + Point.distance(a, b) + " " + Point.distance(a, new Point()));
        out("interpolate " + Point.interpolate(a, b, 0.25) + " " + Point.interpolate(a, b, 1) + " "
            + Point.interpolate(a, b, 0));
        out("polar " + Point.polar(2, Math.PI / 3) + " " + Point.polar(5, 0));
    }
}
