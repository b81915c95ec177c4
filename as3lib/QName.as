package {
public final class QName {
    public function QName(namespace:* = void 0, name:* = void 0) {}
    public native function get localName():String;
    public native function get uri():*;
    public native function toString():String;
    public native function valueOf():QName;
    public static const length:int = 2;
}
}
