package flash.display {
public class Stage extends DisplayObjectContainer {
    public native function get frameRate():Number;
    public native function set frameRate(v:Number):void;
    public native function get scaleMode():String;
    public native function set scaleMode(v:String):void;
    public native function get align():String;
    public native function set align(v:String):void;
    public native function get quality():String;
    public native function set quality(v:String):void;
    public native function get displayState():String;
    public native function set displayState(v:String):void;
    public native function get focus():InteractiveObject;
    public native function set focus(v:InteractiveObject):void;
    public native function get stageFocusRect():Boolean;
    public native function set stageFocusRect(v:Boolean):void;
    public native function get stageWidth():int;
    public native function get stageHeight():int;
    public native function invalidate():void;
}
}
