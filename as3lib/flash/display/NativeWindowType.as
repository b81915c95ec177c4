package flash.display {
public final class NativeWindowType {
    public static const LIGHTWEIGHT:String = "lightweight";
    public static const NORMAL:String = "normal";
    public static const UTILITY:String = "utility";
}
}
