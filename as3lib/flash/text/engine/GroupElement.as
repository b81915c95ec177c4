package flash.text.engine {
import flash.events.EventDispatcher;
public final class GroupElement extends ContentElement {
    public function GroupElement(elements:Object = null, elementFormat:ElementFormat = null,
                                 eventMirror:EventDispatcher = null, textRotation:String = "rotate0") {
        super(elementFormat, eventMirror, textRotation);
        init();
        setElements(elements);
    }
    private native function init():void;
    public native function get elementCount():int;
    public native function getElementAt(index:int):ContentElement;
    public native function setElements(value:Object):void;
    public native function replaceElements(beginIndex:int, endIndex:int,
                                           newElements:Object):Object;
    public function getElementIndex(element:ContentElement):int {
        for (var i:int = 0; i < elementCount; i++)
            if (getElementAt(i) === element) return i;
        return -1;
    }
}
}
