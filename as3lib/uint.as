package {
public final class uint {
    public function uint(value:* = 0) {}
    public static const MIN_VALUE:uint = 0;
    public static const MAX_VALUE:uint = 4294967295;
    public native function toString(radix:* = 10):String;
    public native function toLocaleString():String;
    public native function valueOf():*;
    public native function toFixed(digits:* = 0):String;
    public native function toExponential(digits:* = 0):String;
    public native function toPrecision(digits:* = 0):String;
    public static const length:int = 1;
}
}
