package flash.ui {
public final class GameInputHand {
    public static const LEFT:String = "left";
    public static const RIGHT:String = "right";
    public static const UNDEFINED:String = "undefined";
}
}
