package flash.text {
public final class TextFormatDisplay {
    public static const BLOCK:String = "block";
    public static const INLINE:String = "inline";
}
}
