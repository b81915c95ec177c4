package flash.geom {
// The sixteen elements live in the object's payload (single precision).
public class Matrix3D {
    public function Matrix3D(v:Vector.<Number> = null) {
        if (v != null) this.rawData = v;
    }
    // Vector-typed results of natives lose their type in the compiler: the
    // natives answer Object and these members cast.
    private native function rawDataVector():Object;
    private native function decomposeVector(orientationStyle:String):Object;
    public function get rawData():Vector.<Number> {
        return rawDataVector() as Vector.<Number>;
    }
    public native function set rawData(v:Vector.<Number>):void;
    public native function get position():Vector3D;
    public native function set position(v:Vector3D):void;
    public native function get determinant():Number;
    public native function identity():void;
    public native function transpose():void;
    public native function invert():Boolean;
    public native function append(lhs:Matrix3D):void;
    public native function appendTranslation(x:Number, y:Number, z:Number):void;
    public native function appendScale(xScale:Number, yScale:Number, zScale:Number):void;
    public native function appendRotation(degrees:Number, axis:Vector3D, pivotPoint:Vector3D = null):void;
    public native function prepend(rhs:Matrix3D):void;
    public native function prependTranslation(x:Number, y:Number, z:Number):void;
    public native function prependScale(xScale:Number, yScale:Number, zScale:Number):void;
    public function prependRotation(degrees:Number, axis:Vector3D, pivotPoint:Vector3D = null):void {
        var m:Matrix3D = new Matrix3D();
        m.appendRotation(degrees, axis, pivotPoint);
        this.prepend(m);
    }
    public native function deltaTransformVector(v:Vector3D):Vector3D;
    public native function transformVector(v:Vector3D):Vector3D;
    public native function transformVectors(vin:Vector.<Number>, vout:Vector.<Number>):void;
    public function decompose(orientationStyle:String = "eulerAngles"):Vector.<Vector3D> {
        return decomposeVector(orientationStyle) as Vector.<Vector3D>;
    }
    public native function recompose(components:Vector.<Vector3D>, orientationStyle:String = "eulerAngles"):Boolean;
    public native function copyRowFrom(row:uint, vector3D:Vector3D):void;
    public native function copyRowTo(row:uint, vector3D:Vector3D):void;
    public native function copyColumnFrom(column:uint, vector3D:Vector3D):void;
    public native function copyColumnTo(column:uint, vector3D:Vector3D):void;
    public native function copyRawDataFrom(vector:Vector.<Number>, index:uint = 0, transpose:Boolean = false):void;
    public native function copyRawDataTo(vector:Vector.<Number>, index:uint = 0, transpose:Boolean = false):void;
    public native function copyFrom(source:Matrix3D):void;
    public native function copyToMatrix3D(dest:Matrix3D):void;
    public native function clone():Matrix3D;

    // Translation and scale move linearly, the rotation along the shorter
    // great arc between the two quaternions.
    public static function interpolate(thisMat:Matrix3D, toMat:Matrix3D, percent:Number):Matrix3D {
        var m:Matrix3D = thisMat.clone();
        m.interpolateTo(toMat, percent);
        return m;
    }
    public function interpolateTo(toMat:Matrix3D, percent:Number):void {
        var a:Vector.<Vector3D> = decompose("quaternion");
        var b:Vector.<Vector3D> = toMat.decompose("quaternion");
        var t:Vector3D = lerp(a[0], b[0], percent);
        var s:Vector3D = lerp(a[2], b[2], percent);
        var p:Vector3D = a[1];
        var q:Vector3D = b[1];
        var dot:Number = p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
        var sign:Number = 1;
        if (dot < 0) {
            dot = -dot;
            sign = -1;
        }
        var k0:Number = 1 - percent;
        var k1:Number = percent;
        // Near-equal rotations: the sine below vanishes, a plain blend is exact enough.
        if (dot < 0.9999) {
            var theta:Number = Math.acos(dot);
            var sinTheta:Number = Math.sin(theta);
            k0 = Math.sin(k0 * theta) / sinTheta;
            k1 = Math.sin(k1 * theta) / sinTheta;
        }
        k1 *= sign;
        setRotation(t, new Vector3D(k0 * p.x + k1 * q.x, k0 * p.y + k1 * q.y, k0 * p.z + k1 * q.z, k0 * p.w + k1 * q.w), s);
    }
    // Turns the matrix about its own position so that its local `at` axis
    // points to pos and its local `up` axis comes as near as it can to up.
    // Scale and position stay.
    public function pointAt(pos:Vector3D, at:Vector3D = null, up:Vector3D = null):void {
        if (at == null) at = new Vector3D(0, 0, -1);
        if (up == null) up = new Vector3D(0, -1, 0);
        var c:Vector.<Vector3D> = decompose("quaternion");
        var t:Vector3D = c[0];
        var la:Vector3D = unit(at);
        var wa:Vector3D = unit(new Vector3D(pos.x - t.x, pos.y - t.y, pos.z - t.z));
        if (la == null || wa == null) return;
        var lu:Vector3D = perpendicular(up, la);
        var wu:Vector3D = perpendicular(up, wa);
        var ls:Vector3D = la.crossProduct(lu);
        var ws:Vector3D = wa.crossProduct(wu);
        // The rotation takes the local frame (ls, lu, la) onto (ws, wu, wa).
        var r:Vector.<Number> = new Vector.<Number>(16);
        var l:Array = [ls, lu, la];
        var w:Array = [ws, wu, wa];
        for (var col:int = 0; col < 3; col++) {
            var x:Number = 0, y:Number = 0, z:Number = 0;
            for (var k:int = 0; k < 3; k++) {
                var lk:Number = component(l[k], col);
                x += w[k].x * lk;
                y += w[k].y * lk;
                z += w[k].z * lk;
            }
            r[col * 4] = x;
            r[col * 4 + 1] = y;
            r[col * 4 + 2] = z;
        }
        r[15] = 1;
        var q:Vector3D = new Matrix3D(r).decompose("quaternion")[1];
        setRotation(t, q, c[2]);
    }

    private static function lerp(a:Vector3D, b:Vector3D, f:Number):Vector3D {
        return new Vector3D(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
    }
    private static function component(v:Vector3D, i:int):Number {
        return i == 0 ? v.x : (i == 1 ? v.y : v.z);
    }
    private static function unit(v:Vector3D):Vector3D {
        var n:Number = Math.sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (!(n > 0)) return null;
        return new Vector3D(v.x / n, v.y / n, v.z / n);
    }
    // The unit part of v at right angles to the unit vector d; any right
    // angle to d when v lies along d.
    private static function perpendicular(v:Vector3D, d:Vector3D):Vector3D {
        var k:Number = v.x * d.x + v.y * d.y + v.z * d.z;
        var p:Vector3D = new Vector3D(v.x - k * d.x, v.y - k * d.y, v.z - k * d.z);
        if (p.x * p.x + p.y * p.y + p.z * p.z > 1e-12) return unit(p);
        var ax:Vector3D = Math.abs(d.x) < 0.9 ? new Vector3D(1, 0, 0) : new Vector3D(0, 1, 0);
        return unit(ax.crossProduct(d));
    }
    // Recomposes from a quaternion of any length, through the axis-angle form.
    private function setRotation(t:Vector3D, q:Vector3D, s:Vector3D):void {
        var h:Number = Math.sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        var angle:Number = 2 * Math.atan2(h, q.w);
        var axis:Vector3D = h > 0 ? new Vector3D(q.x / h, q.y / h, q.z / h, angle) : new Vector3D(0, 0, 0, 0);
        var c:Vector.<Vector3D> = new Vector.<Vector3D>();
        c.push(t, axis, s);
        recompose(c, "axisAngle");
    }
}
}
