package {
public final class Boolean {
    public function Boolean(value:* = void 0) {}
    AS3 native function toString():String;
    AS3 native function valueOf():Boolean;
    public static const length:int = 1;

    // The compiler reads the class's own name inside the initializer's
    // closures as their receiver: they ask these instead.
    private static function _isPrototype(o:*):Boolean {
        return o === Boolean.prototype;
    }
    private static function _isBoolean(o:*):Boolean {
        return o is Boolean;
    }

    // Prototype functions for receivers found through the prototype chain.
    Boolean.prototype.toString = function():String {
        if (_isPrototype(this)) return "false";
        if (!_isBoolean(this)) Error.throwError(TypeError, 1004, "Boolean.prototype.toString");
        var b:Boolean = this;
        return b.AS3::toString();
    };
    Boolean.prototype.valueOf = function():Boolean {
        if (_isPrototype(this)) return false;
        if (!_isBoolean(this)) Error.throwError(TypeError, 1004, "Boolean.prototype.valueOf");
        return this;
    };
    Boolean.prototype.setPropertyIsEnumerable("toString", false);
    Boolean.prototype.setPropertyIsEnumerable("valueOf", false);
}
}
