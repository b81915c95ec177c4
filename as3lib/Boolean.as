package {
public final class Boolean {
    public function Boolean(value:* = void 0) {}
    public native function toString():String;
    public native function valueOf():Boolean;
    public static const length:int = 1;
}
}
