package flash.globalization {
import __pennon__.stub_constructor;
import __pennon__.stub_method;
public final class NumberFormatter {
    public function NumberFormatter(requestedLocaleIDName:String) {
        stub_constructor("flash.globalization.NumberFormatter");
        this._requestedLocaleIDName = requestedLocaleIDName; this._actualLocaleIDName = requestedLocaleIDName;
    }
    private var _requestedLocaleIDName:String;
    public function get requestedLocaleIDName():String { return this._requestedLocaleIDName; }
    private var _actualLocaleIDName:String;
    public function get actualLocaleIDName():String { return this._actualLocaleIDName; }
    private var _lastOperationStatus:String = "noError";
    public function get lastOperationStatus():String { return this._lastOperationStatus; }
    private var _decimalSeparator:String = ".";
    public function get decimalSeparator():String { return this._decimalSeparator; }
    public function set decimalSeparator(value:String):void { this._decimalSeparator = value; }
    private var _digitsType:uint = 0;
    public function get digitsType():uint { return this._digitsType; }
    public function set digitsType(value:uint):void { this._digitsType = value; }
    private var _fractionalDigits:int = 0;
    public function get fractionalDigits():int { return this._fractionalDigits; }
    public function set fractionalDigits(value:int):void { this._fractionalDigits = value; }
    private var _groupingPattern:String = "3;*";
    public function get groupingPattern():String { return this._groupingPattern; }
    public function set groupingPattern(value:String):void { this._groupingPattern = value; }
    private var _groupingSeparator:String = ",";
    public function get groupingSeparator():String { return this._groupingSeparator; }
    public function set groupingSeparator(value:String):void { this._groupingSeparator = value; }
    private var _leadingZero:Boolean = true;
    public function get leadingZero():Boolean { return this._leadingZero; }
    public function set leadingZero(value:Boolean):void { this._leadingZero = value; }
    private var _negativeNumberFormat:uint = 1;
    public function get negativeNumberFormat():uint { return this._negativeNumberFormat; }
    public function set negativeNumberFormat(value:uint):void { this._negativeNumberFormat = value; }
    private var _negativeSymbol:String = "-";
    public function get negativeSymbol():String { return this._negativeSymbol; }
    public function set negativeSymbol(value:String):void { this._negativeSymbol = value; }
    private var _trailingZeros:Boolean = false;
    public function get trailingZeros():Boolean { return this._trailingZeros; }
    public function set trailingZeros(value:Boolean):void { this._trailingZeros = value; }
    private var _useGrouping:Boolean = false;
    public function get useGrouping():Boolean { return this._useGrouping; }
    public function set useGrouping(value:Boolean):void { this._useGrouping = value; }
    public static function getAvailableLocaleIDNames():Vector.<String> {
        stub_method("flash.globalization.NumberFormatter", "getAvailableLocaleIDNames");
        return new Vector.<String>();
    }
    public function formatInt(value:int):String {
        stub_method("flash.globalization.NumberFormatter", "formatInt");
        return null;
    }
    public function formatNumber(value:Number):String {
        stub_method("flash.globalization.NumberFormatter", "formatNumber");
        return null;
    }
    public function formatUint(value:uint):String {
        stub_method("flash.globalization.NumberFormatter", "formatUint");
        return null;
    }
    public function parse(parseString:String):NumberParseResult {
        stub_method("flash.globalization.NumberFormatter", "parse");
        return null;
    }
    public function parseNumber(parseString:String):Number {
        stub_method("flash.globalization.NumberFormatter", "parseNumber");
        return 0;
    }
}
}
