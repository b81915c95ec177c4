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
}
}
