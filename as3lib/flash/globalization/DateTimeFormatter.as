package flash.globalization {
import __pennon__.stub_constructor;
import __pennon__.stub_method;
public final class DateTimeFormatter {
    public function DateTimeFormatter(requestedLocaleIDName:String, dateStyle:String = "long", timeStyle:String = "long") {
        stub_constructor("flash.globalization.DateTimeFormatter");
        this._requestedLocaleIDName = requestedLocaleIDName; this._actualLocaleIDName = requestedLocaleIDName; this._dateStyle = dateStyle; this._timeStyle = timeStyle;
    }
    private var _requestedLocaleIDName:String;
    public function get requestedLocaleIDName():String { return this._requestedLocaleIDName; }
    private var _actualLocaleIDName:String;
    public function get actualLocaleIDName():String { return this._actualLocaleIDName; }
    private var _lastOperationStatus:String = "noError";
    public function get lastOperationStatus():String { return this._lastOperationStatus; }
    private var _dateStyle:String;
    private var _timeStyle:String;
    private var _pattern:String;
    public static function getAvailableLocaleIDNames():Vector.<String> {
        stub_method("flash.globalization.DateTimeFormatter", "getAvailableLocaleIDNames");
        return new Vector.<String>();
    }
    public function format(dateTime:Date):String {
        stub_method("flash.globalization.DateTimeFormatter", "format");
        return null;
    }
    public function formatUTC(dateTime:Date):String {
        stub_method("flash.globalization.DateTimeFormatter", "formatUTC");
        return null;
    }
    public function getDateStyle():String { return this._dateStyle; }
    public function getDateTimePattern():String { return this._pattern; }
    public function getFirstWeekday():int {
        stub_method("flash.globalization.DateTimeFormatter", "getFirstWeekday");
        return 0;
    }
    public function getMonthNames(nameStyle:String = "full", context:String = "standalone"):Vector.<String> {
        stub_method("flash.globalization.DateTimeFormatter", "getMonthNames");
        return new Vector.<String>();
    }
    public function getTimeStyle():String { return this._timeStyle; }
    public function getWeekdayNames(nameStyle:String = "full", context:String = "standalone"):Vector.<String> {
        stub_method("flash.globalization.DateTimeFormatter", "getWeekdayNames");
        return new Vector.<String>();
    }
    public function setDateTimePattern(pattern:String):void {this._pattern = pattern; this._dateStyle = "custom"; this._timeStyle = "custom";}
    public function setDateTimeStyles(dateStyle:String, timeStyle:String):void {this._dateStyle = dateStyle; this._timeStyle = timeStyle;}
}
}
