package {
public final class int {
    public function int(value:* = 0) {}
    public static const MIN_VALUE:int = -2147483648;
    public static const MAX_VALUE:int = 2147483647;
    public native function toString(radix:* = 10):String;
    public native function toLocaleString():String;
    public native function valueOf():*;
    public native function toFixed(digits:* = 0):String;
    public native function toExponential(digits:* = 0):String;
    public native function toPrecision(digits:* = 0):String;
    public static const length:int = 1;
}
}
