package {
public dynamic class Error {
    public var message:*;
    public var name:*;
    private var _errorID:int;
    public function Error(message:* = "", id:* = 0) {
        this.message = message;
        this._errorID = id;
    }
    public function get errorID():int {
        return this._errorID;
    }
    public native function getStackTrace():String;
    public native function toString():String;
    public static native function getErrorMessage(index:int):String;
    public static native function throwError(type:Class, index:uint, ...rest):*;
    public static const length:int = 1;
}
}
