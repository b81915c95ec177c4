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
    public function clone():TextJustifier {
        return null;
    }
    public static function getJustifierForLocale(locale:String):TextJustifier {
        var language:String = locale == null ? "" : locale.AS3::substr(0, 2).AS3::toLowerCase();
        if (language == "ja" || language == "zh" || language == "ko") return new EastAsianJustifier(locale);
        return new SpaceJustifier(locale);
    }
}
}
