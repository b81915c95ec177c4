package flash.text.engine {
import flash.display.DisplayObject;
import flash.events.EventDispatcher;
public final class GraphicElement extends ContentElement {
    public var graphic:DisplayObject;
    public var elementWidth:Number;
    public var elementHeight:Number;
    public function GraphicElement(graphic:DisplayObject = null, elementWidth:Number = 15,
                                   elementHeight:Number = 15, elementFormat:ElementFormat = null,
                                   eventMirror:EventDispatcher = null, textRotation:String = "rotate0") {
        super(elementFormat, eventMirror, textRotation);
        init();
        this.graphic = graphic;
        this.elementWidth = elementWidth;
        this.elementHeight = elementHeight;
    }
    private native function init():void;
}
}
