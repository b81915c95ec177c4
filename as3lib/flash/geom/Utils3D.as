package flash.geom {
import __pennon__.stub_method;
public class Utils3D {
    public static function projectVector(m:Matrix3D, v:Vector3D):Vector3D {var r:Vector.<Number> = m.rawData; var w:Number = r[3] * v.x + r[7] * v.y + r[11] * v.z + r[15]; return new Vector3D((r[0] * v.x + r[4] * v.y + r[8] * v.z + r[12]) / w, (r[1] * v.x + r[5] * v.y + r[9] * v.z + r[13]) / w, (r[2] * v.x + r[6] * v.y + r[10] * v.z + r[14]) / w);}
    public static function projectVectors(m:Matrix3D, verts:Vector.<Number>, projectedVerts:Vector.<Number>, uvts:Vector.<Number>):void {var r:Vector.<Number> = m.rawData; var n:int = verts.length / 3; projectedVerts.length = n * 2; for (var i:int = 0; i < n; i++) { var x:Number = verts[i * 3], y:Number = verts[i * 3 + 1], z:Number = verts[i * 3 + 2]; var w:Number = r[3] * x + r[7] * y + r[11] * z + r[15]; projectedVerts[i * 2] = (r[0] * x + r[4] * y + r[8] * z + r[12]) / w; projectedVerts[i * 2 + 1] = (r[1] * x + r[5] * y + r[9] * z + r[13]) / w; if (uvts != null && uvts.length > i * 3 + 2) uvts[i * 3 + 2] = 1 / w; }}
    public static function pointTowards(percent:Number, mat:Matrix3D, pos:Vector3D, at:Vector3D = null, up:Vector3D = null):Matrix3D {
        stub_method("flash.geom.Utils3D", "pointTowards");
        return null;
    }
}
}
