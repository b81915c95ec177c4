package flash.text.engine {
public final class EastAsianJustifier extends TextJustifier {
    public function EastAsianJustifier(locale:String = "ja", lineJustification:String = "allButLast", justificationStyle:String = "pushInKinsoku") {
        super(locale, lineJustification);
        this._justificationStyle = justificationStyle;
    }
    private var _justificationStyle:String;
    public function get justificationStyle():String { return this._justificationStyle; }
    public function set justificationStyle(value:String):void { this._justificationStyle = value; }
    private var _composeTrailingIdeographicSpaces:Boolean = false;
    public function get composeTrailingIdeographicSpaces():Boolean { return this._composeTrailingIdeographicSpaces; }
    public function set composeTrailingIdeographicSpaces(value:Boolean):void { this._composeTrailingIdeographicSpaces = value; }
    public override function clone():TextJustifier { return new EastAsianJustifier(this.locale, this.lineJustification, this._justificationStyle); }
}
}
