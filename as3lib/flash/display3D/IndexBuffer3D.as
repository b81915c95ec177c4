package flash.display3D {
import __pennon__.stub_method;
import flash.utils.ByteArray;
public final class IndexBuffer3D {
    public function IndexBuffer3D() {}
    public native function uploadFromVector(data:Vector.<uint>, startOffset:int, count:int):void;
    public native function uploadFromByteArray(data:ByteArray, byteArrayOffset:int, startOffset:int, count:int):void;
    public function dispose():void {
        stub_method("flash.display3D.IndexBuffer3D", "dispose");
    }
}
}
