package {
public final class uint {
    public function uint(value:* = 0) {}
    public static const MIN_VALUE:uint = 0;
    public static const MAX_VALUE:uint = 4294967295;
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
        return o === uint.prototype;
    }
    private static function _isNumber(o:*):Boolean {
        return o is Number;
    }
    private static function _isInstance(o:*):Boolean {
        return o is uint;
    }

    // Prototype functions for receivers found through the prototype chain:
    // each makes its receiver a number and calls Number's method.
    uint.prototype.toExponential = function(p:* = 0):String {
        var n:Number = _toNumber(this);
        return n.toExponential(p);
    };
    uint.prototype.toFixed = function(p:* = 0):String {
        var n:Number = _toNumber(this);
        return n.toFixed(p);
    };
    uint.prototype.toPrecision = function(p:* = 0):String {
        var n:Number = _toNumber(this);
        return n.toPrecision(p);
    };
    uint.prototype.toString = function(radix:* = 10):String {
        if (_isPrototype(this)) return "0";
        if (!_isNumber(this)) Error.throwError(TypeError, 1004, "uint.prototype.toString");
        var n:Number = _toNumber(this);
        return n.toString(radix);
    };
    uint.prototype.toLocaleString = uint.prototype.toString;
    uint.prototype.valueOf = function():* {
        if (_isPrototype(this)) return 0;
        if (!_isInstance(this)) Error.throwError(TypeError, 1004, "uint.prototype.valueOf");
        return this;
    };
    uint.prototype.setPropertyIsEnumerable("toExponential", false);
    uint.prototype.setPropertyIsEnumerable("toFixed", false);
    uint.prototype.setPropertyIsEnumerable("toPrecision", false);
    uint.prototype.setPropertyIsEnumerable("toString", false);
    uint.prototype.setPropertyIsEnumerable("toLocaleString", false);
    uint.prototype.setPropertyIsEnumerable("valueOf", false);
}
}
