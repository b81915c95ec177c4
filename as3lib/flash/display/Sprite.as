package flash.display {
import flash.geom.Rectangle;
public class Sprite extends DisplayObjectContainer {
    private var _graphics:Graphics;
    public native function get graphics():Graphics;
    public native function get buttonMode():Boolean;
    public native function set buttonMode(v:Boolean):void;
    public native function startDrag(lockCenter:Boolean = false, bounds:Rectangle = null):void;
    public native function stopDrag():void;
}
}
