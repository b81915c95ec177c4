package flash.system {
public class SecurityDomain {
    private static var _current:SecurityDomain;
    private static native function instantiateInternal():Object;
    public static function get currentDomain():SecurityDomain {
        if (_current == null) _current = instantiateInternal() as SecurityDomain;
        return _current;
    }
}
}
