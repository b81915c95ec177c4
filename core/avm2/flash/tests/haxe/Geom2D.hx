// flash.geom.Rectangle and Point's members traced for fixed values: edges,
// corners and size, the tests at their borders, intersection and union with
// empty and disjoint rectangles, inflate and offset, setTo and copyFrom.
import flash.geom.Point;
import flash.geom.Rectangle;

class Geom2D {
    static function out(s:String) flash.Lib.trace(s);

    static function main() {
        var r = new Rectangle(10, 20, 30, 40);
        out(r.toString() + " " + r.left + " " + r.right + " " + r.top + " " + r.bottom);
        out("corners " + r.topLeft + " " + r.bottomRight + " " + r.size);
        var c = r.clone();
        c.left = 0;
        c.bottom = 100;
        out("moved edges " + c);
        c.topLeft = new Point(5, 5);
        out("moved corner " + c);
        out("contains " + r.contains(10, 20) + " " + r.contains(40, 20) + " " + r.contains(39.5, 59.5) + " "
            + r.containsPoint(new Point(9.9, 30)));
        out("contains rect " + r.containsRect(new Rectangle(10, 20, 30, 40)) + " "
            + r.containsRect(new Rectangle(11, 21, 30, 1)) + " " + r.containsRect(new Rectangle(15, 25, 0, 5)));
        var other = new Rectangle(30, 50, 20, 20);
        out("intersection " + r.intersection(other) + " " + r.intersects(other));
        var far = new Rectangle(100, 100, 5, 5);
        out("disjoint " + r.intersection(far) + " " + r.intersects(far));
        out("touching " + r.intersects(new Rectangle(40, 20, 5, 5)));
        out("union " + r.union(other) + " " + r.union(new Rectangle()) + " " + new Rectangle(1, 1, 0, 5).union(far));
        var e = new Rectangle(3, 4, -1, 8);
        out("empty " + e.isEmpty() + " " + new Rectangle(0, 0, 1, 1).isEmpty() + " " + new Rectangle(0, 0, Math.NaN, 1).isEmpty());
        e.setEmpty();
        out("set empty " + e);
        var g = r.clone();
        g.inflate(2, -3);
        g.offset(0.5, 1);
        out("inflated " + g);
        g.inflatePoint(new Point(1, 1));
        g.offsetPoint(new Point(-1, -1));
        out("by points " + g);
        g.setTo(1, 2, 3, 4);
        var h = new Rectangle();
        h.copyFrom(g);
        out("set and copied " + h + " " + h.equals(g) + " " + h.equals(r));
        var p = new Point(1, 2);
        p.setTo(3, 4);
        var q = new Point();
        q.copyFrom(p);
        out("point " + q + " " + q.length);
    }
}
