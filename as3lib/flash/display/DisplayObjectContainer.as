package flash.display {
import __pennon__.stub_getter;
import flash.geom.Point;
import flash.text.TextSnapshot;
public class DisplayObjectContainer extends InteractiveObject {
    public function DisplayObjectContainer() {
        super();
    }
    public function get textSnapshot():TextSnapshot {
        stub_getter("flash.display.DisplayObjectContainer", "textSnapshot");
        // Scripts cannot construct a TextSnapshot (#2012), library code neither.
        return null;
    }
    public native function get numChildren():int;
    public native function get mouseChildren():Boolean;
    public native function set mouseChildren(v:Boolean):void;
    public native function get tabChildren():Boolean;
    public native function set tabChildren(v:Boolean):void;
    public native function addChild(child:DisplayObject):DisplayObject;
    public native function addChildAt(child:DisplayObject, index:int):DisplayObject;
    public native function contains(child:DisplayObject):Boolean;
    public native function getChildAt(index:int):DisplayObject;
    public native function getChildByName(name:String):DisplayObject;
    public native function getChildIndex(child:DisplayObject):int;
    public native function removeChild(child:DisplayObject):DisplayObject;
    public native function removeChildAt(index:int):DisplayObject;
    public native function removeChildren(beginIndex:int = 0, endIndex:int = 2147483647):void;
    public native function setChildIndex(child:DisplayObject, index:int):void;
    public native function swapChildren(child1:DisplayObject, child2:DisplayObject):void;
    public native function swapChildrenAt(index1:int, index2:int):void;
    public native function stopAllMovieClips():void;
    public native function getObjectsUnderPoint(point:Point):Array;
    public native function areInaccessibleObjectsUnderPoint(point:Point):Boolean;
}
}
