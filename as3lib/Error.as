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
    // Throws the error of class `type` with the table's message for `index`,
    // "%1".."%6" filled from `rest` (other placeholders left empty).
    public static function throwError(type:Class, index:uint, ...rest):* {
        var template:String = getErrorMessage(index);
        var message:String = "";
        var i:int = 0;
        while (i < template.length) {
            var c:String = template.AS3::charAt(i);
            if (c == "%" && i + 1 < template.length) {
                var d:int = template.AS3::charCodeAt(i + 1) - 48;
                if (d >= 0 && d <= 9) {
                    if (d >= 1 && d <= 6 && d - 1 < rest.length) message += String(rest[d - 1]);
                    i += 2;
                    continue;
                }
            }
            message += c;
            i++;
        }
        throw new type(message, index);
    }
    private static native function initCustomPrototype():void;
    public static const length:int = 1;

    // The prototype is an Error itself. toString is on it, not a trait:
    // subclasses declare their own toString without overriding.
    initCustomPrototype();
    Error.prototype.name = "Error";
    Error.prototype.message = "Error";
    Error.prototype.toString = function():String {
        var e:Error = this;
        return e.message !== "" ? e.name + ": " + e.message : e.name;
    };
    Error.prototype.setPropertyIsEnumerable("toString", false);
}
}
