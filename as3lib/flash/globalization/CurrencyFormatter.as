package flash.globalization {
import __pennon__.stub_constructor;
import __pennon__.stub_method;
public final class CurrencyFormatter {
    public function CurrencyFormatter(requestedLocaleIDName:String) {
        stub_constructor("flash.globalization.CurrencyFormatter");
        this._requestedLocaleIDName = requestedLocaleIDName; this._actualLocaleIDName = requestedLocaleIDName;
    }
    private var _requestedLocaleIDName:String;
    public function get requestedLocaleIDName():String { return this._requestedLocaleIDName; }
    private var _actualLocaleIDName:String;
    public function get actualLocaleIDName():String { return this._actualLocaleIDName; }
    private var _lastOperationStatus:String = "noError";
    public function get lastOperationStatus():String { return this._lastOperationStatus; }
    private var _currencyISOCode:String = "USD";
    public function get currencyISOCode():String { return this._currencyISOCode; }
    private var _currencySymbol:String = "$";
    public function get currencySymbol():String { return this._currencySymbol; }
    private var _decimalSeparator:String = ".";
    public function get decimalSeparator():String { return this._decimalSeparator; }
    public function set decimalSeparator(value:String):void { this._decimalSeparator = value; }
    private var _digitsType:uint = 0;
    public function get digitsType():uint { return this._digitsType; }
    public function set digitsType(value:uint):void { this._digitsType = value; }
    private var _fractionalDigits:int = 2;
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
    private var _negativeCurrencyFormat:uint = 1;
    public function get negativeCurrencyFormat():uint { return this._negativeCurrencyFormat; }
    public function set negativeCurrencyFormat(value:uint):void { this._negativeCurrencyFormat = value; }
    private var _negativeSymbol:String = "-";
    public function get negativeSymbol():String { return this._negativeSymbol; }
    public function set negativeSymbol(value:String):void { this._negativeSymbol = value; }
    private var _positiveCurrencyFormat:uint = 0;
    public function get positiveCurrencyFormat():uint { return this._positiveCurrencyFormat; }
    public function set positiveCurrencyFormat(value:uint):void { this._positiveCurrencyFormat = value; }
    private var _trailingZeros:Boolean = true;
    public function get trailingZeros():Boolean { return this._trailingZeros; }
    public function set trailingZeros(value:Boolean):void { this._trailingZeros = value; }
    private var _useGrouping:Boolean = true;
    public function get useGrouping():Boolean { return this._useGrouping; }
    public function set useGrouping(value:Boolean):void { this._useGrouping = value; }
    public static function getAvailableLocaleIDNames():Vector.<String> {
        stub_method("flash.globalization.CurrencyFormatter", "getAvailableLocaleIDNames");
        return new Vector.<String>();
    }
    public function format(value:Number, withCurrencySymbol:Boolean = false):String {
        stub_method("flash.globalization.CurrencyFormatter", "format");
        return null;
    }
    public function formattingWithCurrencySymbolIsSafe(requestedISOCode:String):Boolean {
        stub_method("flash.globalization.CurrencyFormatter", "formattingWithCurrencySymbolIsSafe");
        return false;
    }
    public function parse(inputString:String):CurrencyParseResult {
        stub_method("flash.globalization.CurrencyFormatter", "parse");
        return null;
    }
    public function setCurrency(currencyISOCode:String, currencySymbol:String):void {this._currencyISOCode = currencyISOCode; this._currencySymbol = currencySymbol;}
}
}
