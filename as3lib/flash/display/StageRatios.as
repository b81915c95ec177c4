package flash.display {
public final class StageAspectRatio {
    public static const ANY:String = "any";
    public static const LANDSCAPE:String = "landscape";
    public static const PORTRAIT:String = "portrait";
}
}
