package flash.geom {
// Natives read and make these slots in declaration order: keep it.
public class Vector3D {
    public static const X_AXIS:Vector3D = new Vector3D(1, 0, 0);
    public static const Y_AXIS:Vector3D = new Vector3D(0, 1, 0);
    public static const Z_AXIS:Vector3D = new Vector3D(0, 0, 1);
    public var w:Number;
    public var x:Number;
    public var y:Number;
    public var z:Number;
    public function Vector3D(x:Number = 0, y:Number = 0, z:Number = 0, w:Number = 0) {
        this.x = x;
        this.y = y;
        this.z = z;
        this.w = w;
    }
    public function clone():Vector3D {
        return new Vector3D(x, y, z, w);
    }
    public function toString():String {
        return "Vector3D(" + x + ", " + y + ", " + z + ")";
    }
}
}
