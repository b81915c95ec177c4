package {
public dynamic class Function {
    public native function get prototype():*;
    public native function set prototype(p:*):void;
    public native function get length():int;
    public native function call(thisArg:* = void 0, ...args):*;
    public native function apply(thisArg:* = void 0, argArray:* = void 0):*;
    public static native function createDummyFunction():Function;
    public static const length:int = 1;
}
}
