package flash.text {
import flash.events.EventDispatcher;
public dynamic class StyleSheet extends EventDispatcher {
    private var _styles:Object = {};
    public function StyleSheet() {
        super();
    }
    public function get styleNames():Array {
        var names:Array = [];
        for (var name:String in this._styles) names.AS3::push(name);
        return names;
    }
    public function getStyle(styleName:String):Object {
        return copy(this._styles[styleName.AS3::toLowerCase()]);
    }
    public function setStyle(styleName:String, styleObject:Object):void {
        var lower:String = styleName.AS3::toLowerCase();
        this._styles[lower] = copy(styleObject);
        setStyleInternal(lower, transform(copy(styleObject)));
    }
    public function clear():void {
        this._styles = {};
        clearInternal();
    }
    public function parseCSS(CSSText:String):void {
        var parsed:Array = innerParseCss(CSSText);
        for (var i:int = 0; i < parsed.length; i += 2) setStyle(parsed[i], parsed[i + 1]);
    }
    public function transform(formatObject:Object):TextFormat {
        if (!formatObject) return null;
        var empty:Boolean = true;
        for (var k:String in formatObject) {
            empty = false;
            break;
        }
        if (empty) return null;
        var f:TextFormat = new TextFormat();
        var v:*;
        if ((v = formatObject.color) !== undefined) f.color = innerParseColor(v);
        if ((v = formatObject.display) !== undefined) f.display = v;
        if ((v = formatObject.fontFamily) !== undefined) f.font = innerParseFontFamily(v);
        if ((v = formatObject.fontSize) !== undefined) {
            var size:Number = parseInt(v);
            if (size > 0) f.size = size;
        }
        if ((v = formatObject.fontStyle) !== undefined) {
            if (v == "italic") f.italic = true;
            else if (v == "normal") f.italic = false;
        }
        if ((v = formatObject.fontWeight) !== undefined) {
            if (v == "bold") f.bold = true;
            else if (v == "normal") f.bold = false;
        }
        if ((v = formatObject.kerning) !== undefined) {
            if (v == "true") f.kerning = true;
            else if (v == "false") f.kerning = false;
            else f.kerning = parseInt(v);
        }
        if ((v = formatObject.leading) !== undefined) f.leading = parseInt(v);
        if ((v = formatObject.letterSpacing) !== undefined) f.letterSpacing = parseFloat(v);
        if ((v = formatObject.marginLeft) !== undefined) f.leftMargin = parseFloat(v);
        if ((v = formatObject.marginRight) !== undefined) f.rightMargin = parseFloat(v);
        if ((v = formatObject.textAlign) !== undefined) f.align = v;
        if ((v = formatObject.textDecoration) !== undefined) {
            if (v == "underline") f.underline = true;
            else if (v == "none") f.underline = false;
        }
        if ((v = formatObject.textIndent) !== undefined) f.indent = parseInt(v);
        return f;
    }
    private static function copy(o:Object):Object {
        if (o == null) return null;
        var c:Object = {};
        for (var k:String in o) c[k] = o[k];
        return c;
    }
    private native function innerParseCss(css:String):Array;
    private native function innerParseColor(color:String):Number;
    private native function innerParseFontFamily(fontFamily:String):String;
    private native function setStyleInternal(selector:String, format:TextFormat):void;
    private native function clearInternal():void;
}
}
