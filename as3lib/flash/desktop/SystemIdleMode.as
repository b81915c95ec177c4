package flash.desktop {
public final class SystemIdleMode {
    public static const KEEP_AWAKE:String = "keepAwake";
    public static const NORMAL:String = "normal";
}
}
