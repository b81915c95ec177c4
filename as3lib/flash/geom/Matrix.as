package flash.geom {
// Natives read the six slots in declaration order: keep it.
public class Matrix {
    public var a:Number;
    public var b:Number;
    public var c:Number;
    public var d:Number;
    public var tx:Number;
    public var ty:Number;
    public function Matrix(a:Number = 1, b:Number = 0, c:Number = 0, d:Number = 1, tx:Number = 0, ty:Number = 0) {
        this.a = a;
        this.b = b;
        this.c = c;
        this.d = d;
        this.tx = tx;
        this.ty = ty;
    }
    public function clone():Matrix { return new Matrix(a, b, c, d, tx, ty); }
    // This matrix, then m: the skew terms only when either has any.
    public function concat(m:Matrix):void {
        var na:Number = a * m.a, nb:Number = 0, nc:Number = 0, nd:Number = d * m.d;
        var ntx:Number = tx * m.a + m.tx, nty:Number = ty * m.d + m.ty;
        if (b != 0 || c != 0 || m.b != 0 || m.c != 0) {
            na += b * m.c;
            nd += c * m.b;
            nb += a * m.b + b * m.d;
            nc += c * m.a + d * m.c;
            ntx += ty * m.c;
            nty += tx * m.b;
        }
        a = na;
        b = nb;
        c = nc;
        d = nd;
        tx = ntx;
        ty = nty;
    }
    public function identity():void {
        d = a = 1;
        c = b = ty = tx = 0;
    }
    // A singular matrix becomes the identity.
    public function invert():void {
        if (b == 0 && c == 0) {
            a = 1 / a;
            d = 1 / d;
            c = b = 0;
            tx = -a * tx;
            ty = -d * ty;
            return;
        }
        var det:Number = a * d - b * c;
        if (det === 0) {
            identity();
            return;
        }
        var k:Number = 1 / det, oldA:Number = a;
        a = d * k;
        b = -b * k;
        c = -c * k;
        d = oldA * k;
        var p:Point = deltaTransformPoint(new Point(tx, ty));
        tx = -p.x;
        ty = -p.y;
    }
    public function rotate(angle:Number):void {
        var cos:Number = Math.cos(angle), sin:Number = Math.sin(angle);
        concat(new Matrix(cos, sin, -sin, cos, 0, 0));
    }
    public function scale(sx:Number, sy:Number):void { concat(new Matrix(sx, 0, 0, sy, 0, 0)); }
    public function translate(dx:Number, dy:Number):void {
        tx += dx;
        ty += dy;
    }
    public function transformPoint(point:Point):Point {
        return new Point(a * point.x + c * point.y + tx, d * point.y + b * point.x + ty);
    }
    public function deltaTransformPoint(point:Point):Point {
        return new Point(a * point.x + c * point.y, d * point.y + b * point.x);
    }
    public function createBox(scaleX:Number, scaleY:Number, rotation:Number = 0, tx:Number = 0, ty:Number = 0):void {
        identity();
        rotate(rotation);
        scale(scaleX, scaleY);
        this.tx = tx;
        this.ty = ty;
    }
    // Gradients are drawn over 1638.4 units, centred on the origin.
    public function createGradientBox(width:Number, height:Number, rotation:Number = 0, tx:Number = 0,
                                      ty:Number = 0):void {
        createBox(width / 1638.4, height / 1638.4, rotation, tx + width / 2, ty + height / 2);
    }
    public function copyFrom(sourceMatrix:Matrix):void {
        a = sourceMatrix.a;
        b = sourceMatrix.b;
        c = sourceMatrix.c;
        d = sourceMatrix.d;
        tx = sourceMatrix.tx;
        ty = sourceMatrix.ty;
    }
    public function setTo(aa:Number, ba:Number, ca:Number, da:Number, txa:Number, tya:Number):void {
        a = aa;
        b = ba;
        c = ca;
        d = da;
        tx = txa;
        ty = tya;
    }
    // Rows and columns of the 3 x 3 matrix (a c tx / b d ty / 0 0 1); w is left alone.
    public function copyRowTo(row:uint, vector3D:Vector3D):void {
        if (row == 0) {
            vector3D.x = a;
            vector3D.y = c;
            vector3D.z = tx;
        } else if (row == 1) {
            vector3D.x = b;
            vector3D.y = d;
            vector3D.z = ty;
        } else {
            vector3D.x = 0;
            vector3D.y = 0;
            vector3D.z = 1;
        }
    }
    public function copyRowFrom(row:uint, vector3D:Vector3D):void {
        if (row == 0) {
            a = vector3D.x;
            c = vector3D.y;
            tx = vector3D.z;
        } else if (row == 1) {
            b = vector3D.x;
            d = vector3D.y;
            ty = vector3D.z;
        }
    }
    public function copyColumnTo(column:uint, vector3D:Vector3D):void {
        if (column == 0) {
            vector3D.x = a;
            vector3D.y = b;
            vector3D.z = 0;
        } else if (column == 1) {
            vector3D.x = c;
            vector3D.y = d;
            vector3D.z = 0;
        } else {
            vector3D.x = tx;
            vector3D.y = ty;
            vector3D.z = 1;
        }
    }
    public function copyColumnFrom(column:uint, vector3D:Vector3D):void {
        if (column == 0) {
            a = vector3D.x;
            b = vector3D.y;
        } else if (column == 1) {
            c = vector3D.x;
            d = vector3D.y;
        } else if (column == 2) {
            tx = vector3D.x;
            ty = vector3D.y;
        }
    }
    public function toString():String {
        return "(a=" + a + ", b=" + b + ", c=" + c + ", d=" + d + ", tx=" + tx + ", ty=" + ty + ")";
    }
}
}
