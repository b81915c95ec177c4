package flash.desktop {
public final class NotificationType {
    public static const CRITICAL:String = "critical";
    public static const INFORMATIONAL:String = "informational";
}
}
