package flash.display {
public final class NativeWindowDisplayState {
    public static const MAXIMIZED:String = "maximized";
    public static const MINIMIZED:String = "minimized";
    public static const NORMAL:String = "normal";
}
}
