package {
public dynamic class Error {
    public var message:*;
    public var name:* = "Error";
    private var _errorID:int;
    public function Error(message:* = "", id:* = 0) {
        this.message = message;
        this._errorID = id;
    }
    public function get errorID():int {
        return this._errorID;
    }
    public native function getStackTrace():String;
    public static native function getErrorMessage(index:int):String;
    public static native function throwError(type:Class, index:uint, ...rest):*;
    public static const length:int = 1;

    // On the prototype, not a trait: subclasses declare their own toString
    // without overriding.
    Error.prototype.toString = function():String {
        var e:Error = this;
        return e.message !== "" ? e.name + ": " + e.message : e.name;
    };
    Error.prototype.setPropertyIsEnumerable("toString", false);
}
}
