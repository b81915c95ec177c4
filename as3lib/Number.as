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
    public native function toString(radix:* = 10):String;
    public native function toLocaleString():String;
    public native function valueOf():*;
    public native function toFixed(digits:* = 0):String;
    public native function toExponential(digits:* = 0):String;
    public native function toPrecision(digits:* = 0):String;
    public static const length:int = 1;
}
}
