package flash.text.engine {
public class TextJustifier {
    private var _locale:String;
    private var _lineJustification:String;
    public function TextJustifier(locale:String, lineJustification:String) {
        this._locale = locale;
        this._lineJustification = lineJustification;
    }
    public function get locale():String {
        return this._locale;
    }
    public function get lineJustification():String {
        return this._lineJustification;
    }
    public function set lineJustification(value:String):void {
        this._lineJustification = value;
    }
}
}
