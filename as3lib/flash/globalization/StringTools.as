package flash.globalization {
import __pennon__.stub_constructor;
import __pennon__.stub_method;
public final class StringTools {
    public function StringTools(requestedLocaleIDName:String) {
        stub_constructor("flash.globalization.StringTools");
        this._requestedLocaleIDName = requestedLocaleIDName; this._actualLocaleIDName = requestedLocaleIDName;
    }
    private var _requestedLocaleIDName:String;
    public function get requestedLocaleIDName():String { return this._requestedLocaleIDName; }
    private var _actualLocaleIDName:String;
    public function get actualLocaleIDName():String { return this._actualLocaleIDName; }
    private var _lastOperationStatus:String = "noError";
    public function get lastOperationStatus():String { return this._lastOperationStatus; }
    public static function getAvailableLocaleIDNames():Vector.<String> {
        stub_method("flash.globalization.StringTools", "getAvailableLocaleIDNames");
        return new Vector.<String>();
    }
    public function toLowerCase(s:String):String { return s == null ? null : s.AS3::toLowerCase(); }
    public function toUpperCase(s:String):String { return s == null ? null : s.AS3::toUpperCase(); }
}
}
