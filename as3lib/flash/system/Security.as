package flash.system {
import __pennon__.stub_method;
public final class Security {
    public static var exactSettings:Boolean = true;
    public static var disableAVM1Loading:Boolean = false;
    public static const APPLICATION:String = "application";
    public static const LOCAL_TRUSTED:String = "localTrusted";
    public static const LOCAL_WITH_FILE:String = "localWithFile";
    public static const LOCAL_WITH_NETWORK:String = "localWithNetwork";
    public static const REMOTE:String = "remote";
    public static native function get pageDomain():String;
    public static native function get sandboxType():String;
    public static native function allowDomain(... domains):void;
    public static native function allowInsecureDomain(... domains):void;
    public static native function loadPolicyFile(url:String):void;
    public static function showSettings(panel:String = "default"):void {
        stub_method("flash.system.Security", "showSettings");
    }
}
}
