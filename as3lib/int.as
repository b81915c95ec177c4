package {
public final class int {
    public function int(value:* = 0) {}
    public static const MIN_VALUE:int = -2147483648;
    public static const MAX_VALUE:int = 2147483647;
    AS3 native function toString(radix:* = 10):String;
    AS3 native function valueOf():*;
    AS3 native function toFixed(digits:* = 0):String;
    AS3 native function toExponential(digits:* = 0):String;
    AS3 native function toPrecision(digits:* = 0):String;
    public static const length:int = 1;

    // The compiler reads the class's own name inside the initializer's
    // closures as their receiver: they ask these instead.
    private static function _toNumber(o:*):Number {
        return Number(o);
    }
    private static function _isPrototype(o:*):Boolean {
        return o === int.prototype;
    }
    private static function _isNumber(o:*):Boolean {
        return o is int;
    }
    private static function _isInstance(o:*):Boolean {
        return o is int;
    }

    // Prototype functions for receivers found through the prototype chain:
    // each makes its receiver a number and calls Number's method.
    int.prototype.toExponential = function(p:* = 0):String {
        var n:Number = _toNumber(this);
        return n.toExponential(p);
    };
    int.prototype.toFixed = function(p:* = 0):String {
        var n:Number = _toNumber(this);
        return n.toFixed(p);
    };
    int.prototype.toPrecision = function(p:* = 0):String {
        var n:Number = _toNumber(this);
        return n.toPrecision(p);
    };
    int.prototype.toString = function(radix:* = 10):String {
        if (_isPrototype(this)) return "0";
        if (!_isNumber(this)) Error.throwError(TypeError, 1004, "int.prototype.toString");
        var n:Number = _toNumber(this);
        return n.toString(radix);
    };
    int.prototype.toLocaleString = int.prototype.toString;
    int.prototype.valueOf = function():* {
        if (_isPrototype(this)) return 0;
        if (!_isInstance(this)) Error.throwError(TypeError, 1004, "int.prototype.valueOf");
        return this;
    };
    int.prototype.setPropertyIsEnumerable("toExponential", false);
    int.prototype.setPropertyIsEnumerable("toFixed", false);
    int.prototype.setPropertyIsEnumerable("toPrecision", false);
    int.prototype.setPropertyIsEnumerable("toString", false);
    int.prototype.setPropertyIsEnumerable("toLocaleString", false);
    int.prototype.setPropertyIsEnumerable("valueOf", false);
}
}
