package flash.desktop {
import __pennon__.stub_getter;
import __pennon__.stub_method;
import __pennon__.stub_setter;
import flash.display.BitmapData;
import flash.display.InteractiveObject;
import flash.geom.Point;
public class NativeDragManager {
    public static function get isSupported():Boolean { return false; }
    public static function get isDragging():Boolean {
        stub_getter("flash.desktop.NativeDragManager", "isDragging");
        return false;
    }
    public static function get dragInitiator():InteractiveObject {
        stub_getter("flash.desktop.NativeDragManager", "dragInitiator");
        return null;
    }
    public static function get dropAction():String {
        stub_getter("flash.desktop.NativeDragManager", "dropAction");
        return null;
    }
    public static function set dropAction(value:String):void {
        stub_setter("flash.desktop.NativeDragManager", "dropAction");
    }
    public static function acceptDragDrop(target:InteractiveObject):void {
        stub_method("flash.desktop.NativeDragManager", "acceptDragDrop");
    }
    public static function doDrag(dragInitiator:InteractiveObject, clipboard:Clipboard, dragImage:BitmapData = null, offset:Point = null, allowedActions:NativeDragOptions = null):void {
        stub_method("flash.desktop.NativeDragManager", "doDrag");
    }
}
}
