package flash.system {
public final class SystemUpdaterType {
    public static const DRM:String = "drm";
    public static const SYSTEM:String = "system";
}
}
