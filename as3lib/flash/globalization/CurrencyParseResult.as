package flash.globalization {
public final class CurrencyParseResult {
    public function CurrencyParseResult(value:Number = NaN, symbol:String = "") {
        this._value = value; this._currencyString = symbol;
    }
    private var _value:Number;
    public function get value():Number { return this._value; }
    private var _currencyString:String;
    public function get currencyString():String { return this._currencyString; }
}
}
