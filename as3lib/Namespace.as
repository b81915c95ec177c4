package {
public final class Namespace {
    public function Namespace(prefix:* = void 0, uri:* = void 0) {}
    public native function get prefix():*;
    public native function get uri():String;
    public native function toString():String;
    public native function valueOf():String;
    public static const length:int = 2;
}
}
