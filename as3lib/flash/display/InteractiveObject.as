package flash.display {
public class InteractiveObject extends DisplayObject {
    public native function get mouseEnabled():Boolean;
    public native function set mouseEnabled(v:Boolean):void;
    public native function get doubleClickEnabled():Boolean;
    public native function set doubleClickEnabled(v:Boolean):void;
    public native function get tabEnabled():Boolean;
    public native function set tabEnabled(v:Boolean):void;
    public native function get tabIndex():int;
    public native function set tabIndex(v:int):void;
}
}
