package flash.display {
import flash.geom.Rectangle;
import flash.media.SoundTransform;
public class Sprite extends DisplayObjectContainer {
    private var _graphics:Graphics;
    public function Sprite() {
        super();
        this.constructChildren();
    }
    private native function constructChildren():void;
    public native function get graphics():Graphics;
    public native function get dropTarget():DisplayObject;
    public native function get buttonMode():Boolean;
    public native function set buttonMode(v:Boolean):void;
    public native function get useHandCursor():Boolean;
    public native function set useHandCursor(v:Boolean):void;
    public native function get hitArea():Sprite;
    public native function set hitArea(v:Sprite):void;
    public native function get soundTransform():SoundTransform;
    public native function set soundTransform(v:SoundTransform):void;
    public native function startDrag(lockCenter:Boolean = false, bounds:Rectangle = null):void;
    public native function stopDrag():void;
    public function startTouchDrag(touchPointID:int, lockCenter:Boolean = false, bounds:Rectangle = null):void {
    }
    public function stopTouchDrag(touchPointID:int):void {
    }
}
}
