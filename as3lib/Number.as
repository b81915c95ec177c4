package {
public final class Number {
    public function Number(value:* = 0) {}
    public static const NaN:Number = 0 / 0;
    public static const NEGATIVE_INFINITY:Number = -1 / 0;
    public static const POSITIVE_INFINITY:Number = 1 / 0;
    public static const MIN_VALUE:Number = 4.9e-324;
    public static const MAX_VALUE:Number = 1.79769313486231e+308;
    public static const E:Number = 2.718281828459045;
    public static const PI:Number = 3.141592653589793;
    public static native function abs(x:Number):Number;
    public static native function acos(x:Number):Number;
    public static native function asin(x:Number):Number;
    public static native function atan(x:Number):Number;
    public static native function ceil(x:Number):Number;
    public static native function cos(x:Number):Number;
    public static native function exp(x:Number):Number;
    public static native function floor(x:Number):Number;
    public static native function log(x:Number):Number;
    public static native function round(x:Number):Number;
    public static native function sin(x:Number):Number;
    public static native function sqrt(x:Number):Number;
    public static native function tan(x:Number):Number;
    public static native function atan2(y:Number, x:Number):Number;
    public static native function pow(x:Number, y:Number):Number;
    public static native function max(x:Number = -1 / 0, y:Number = -1 / 0, ...rest):Number;
    public static native function min(x:Number = 1 / 0, y:Number = 1 / 0, ...rest):Number;
    public static native function random():Number;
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
        return o === Number.prototype;
    }
    private static function _isNumber(o:*):Boolean {
        return o is Number;
    }
    private static function _isInstance(o:*):Boolean {
        return o is Number;
    }

    // Prototype functions for receivers found through the prototype chain:
    // each makes its receiver a number and calls Number's method.
    Number.prototype.toExponential = function(p:* = 0):String {
        var n:Number = _toNumber(this);
        return n.toExponential(p);
    };
    Number.prototype.toFixed = function(p:* = 0):String {
        var n:Number = _toNumber(this);
        return n.toFixed(p);
    };
    Number.prototype.toPrecision = function(p:* = 0):String {
        var n:Number = _toNumber(this);
        return n.toPrecision(p);
    };
    Number.prototype.toString = function(radix:* = 10):String {
        if (_isPrototype(this)) return "0";
        if (!_isNumber(this)) Error.throwError(TypeError, 1004, "Number.prototype.toString");
        var n:Number = _toNumber(this);
        return n.toString(radix);
    };
    Number.prototype.toLocaleString = Number.prototype.toString;
    Number.prototype.valueOf = function():* {
        if (_isPrototype(this)) return 0;
        if (!_isInstance(this)) Error.throwError(TypeError, 1004, "Number.prototype.valueOf");
        return this;
    };
    Number.prototype.setPropertyIsEnumerable("toExponential", false);
    Number.prototype.setPropertyIsEnumerable("toFixed", false);
    Number.prototype.setPropertyIsEnumerable("toPrecision", false);
    Number.prototype.setPropertyIsEnumerable("toString", false);
    Number.prototype.setPropertyIsEnumerable("toLocaleString", false);
    Number.prototype.setPropertyIsEnumerable("valueOf", false);
}
}
