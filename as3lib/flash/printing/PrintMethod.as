package flash.printing {
public final class PrintMethod {
    public static const AUTO:String = "auto";
    public static const BITMAP:String = "bitmap";
    public static const VECTOR:String = "vector";
}
}
