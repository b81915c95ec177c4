package flash.text.engine {
import flash.events.EventDispatcher;
public final class TextElement extends ContentElement {
    public function TextElement(text:String = null, elementFormat:ElementFormat = null,
                                eventMirror:EventDispatcher = null, textRotation:String = "rotate0") {
        super(elementFormat, eventMirror, textRotation);
        init();
        this.text = text;
    }
    private native function init():void;
    public native function set text(value:String):void;
    public function replaceText(beginIndex:int, endIndex:int, newText:String):void {
        var old:String = this.text;
        if (old == null) old = "";
        if (beginIndex < 0 || endIndex < beginIndex || endIndex > old.length)
            throw new RangeError("Error #2006: The supplied index is out of bounds.", 2006);
        this.text = old.AS3::substring(0, beginIndex) + (newText == null ? "" : newText) + old.AS3::substring(endIndex);
    }
}
}
