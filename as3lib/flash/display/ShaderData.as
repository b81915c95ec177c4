package flash.display {
import flash.utils.ByteArray;
public final dynamic class ShaderData {
    public function ShaderData(byteCode:ByteArray) {
        this._setByteCode(byteCode);
    }
    private native function _setByteCode(bytecode:ByteArray):void;
}
}
