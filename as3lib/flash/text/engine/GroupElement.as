package flash.text.engine {
import __pennon__.stub_method;
import flash.events.EventDispatcher;
public final class GroupElement extends ContentElement {
    public function GroupElement(elements:Vector.<ContentElement> = null, elementFormat:ElementFormat = null,
                                 eventMirror:EventDispatcher = null, textRotation:String = "rotate0") {
        super(elementFormat, eventMirror, textRotation);
        init();
        setElements(elements);
    }
    private native function init():void;
    public native function get elementCount():int;
    public native function getElementAt(index:int):ContentElement;
    public native function setElements(value:Vector.<ContentElement>):void;
    public native function replaceElements(beginIndex:int, endIndex:int,
                                           newElements:Vector.<ContentElement>):Vector.<ContentElement>;
    public function getElementIndex(element:ContentElement):int {
        for (var i:int = 0; i < elementCount; i++)
            if (getElementAt(i) === element) return i;
        return -1;
    }
    public function groupElements(beginIndex:int, endIndex:int):GroupElement {
        stub_method("flash.text.engine.GroupElement", "groupElements");
        return null;
    }
    public function mergeTextElements(beginIndex:int, endIndex:int):TextElement {
        stub_method("flash.text.engine.GroupElement", "mergeTextElements");
        return null;
    }
    public function splitTextElement(elementIndex:int, splitIndex:int):TextElement {
        stub_method("flash.text.engine.GroupElement", "splitTextElement");
        return null;
    }
    public function ungroupElements(groupIndex:int):void {
        stub_method("flash.text.engine.GroupElement", "ungroupElements");
    }
}
}
