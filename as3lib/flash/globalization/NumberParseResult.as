package flash.globalization {
public final class NumberParseResult {
    public function NumberParseResult(value:Number = NaN, startIndex:int = 2147483647, endIndex:int = 2147483647) {
        this._value = value; this._startIndex = startIndex; this._endIndex = endIndex;
    }
    private var _value:Number;
    public function get value():Number { return this._value; }
    private var _startIndex:int;
    public function get startIndex():int { return this._startIndex; }
    private var _endIndex:int;
    public function get endIndex():int { return this._endIndex; }
}
}
