package flash.ui {
public final class GameInputFinger {
    public static const THUMB:String = "thumb";
    public static const INDEX:String = "index";
    public static const MIDDLE:String = "middle";
    public static const UNKNOWN:String = "unknown";
}
}
