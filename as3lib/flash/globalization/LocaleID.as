package flash.globalization {
import __pennon__.stub_constructor;
import __pennon__.stub_method;
public final class LocaleID {
    public static const DEFAULT:String = "i-default";
    public function LocaleID(name:String) {
        stub_constructor("flash.globalization.LocaleID");
        this._name = name;
    }
    private var _name:String;
    public function get name():String { return this._name; }
    private var _lastOperationStatus:String = "noError";
    public function get lastOperationStatus():String { return this._lastOperationStatus; }
    public static function determinePreferredLocales(want:Vector.<String>, have:Vector.<String>, keyword:String = "userinterface"):Vector.<String> {
        stub_method("flash.globalization.LocaleID", "determinePreferredLocales");
        return new Vector.<String>();
    }
    public function getKeysAndValues():Object {
        stub_method("flash.globalization.LocaleID", "getKeysAndValues");
        return null;
    }
    public function getLanguage():String {
        stub_method("flash.globalization.LocaleID", "getLanguage");
        return null;
    }
    public function getRegion():String {
        stub_method("flash.globalization.LocaleID", "getRegion");
        return null;
    }
    public function getScript():String {
        stub_method("flash.globalization.LocaleID", "getScript");
        return null;
    }
    public function getVariant():String {
        stub_method("flash.globalization.LocaleID", "getVariant");
        return null;
    }
    public function isRightToLeft():Boolean {
        stub_method("flash.globalization.LocaleID", "isRightToLeft");
        return false;
    }
}
}
