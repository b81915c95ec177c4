package flash.events {
import flash.display.DisplayObject;
import flash.geom.Point;
public class PressAndTapGestureEvent extends GestureEvent {
    public static const GESTURE_PRESS_AND_TAP:String = "gesturePressAndTap";
    public function PressAndTapGestureEvent(type:String, bubbles:Boolean = true, cancelable:Boolean = false, phase:String = null, localX:Number = 0, localY:Number = 0, tapLocalX:Number = 0, tapLocalY:Number = 0, ctrlKey:Boolean = false, altKey:Boolean = false, shiftKey:Boolean = false, commandKey:Boolean = false, controlKey:Boolean = false) {
        super(type, bubbles, cancelable);
        this.phase = phase;
        this.localX = localX;
        this.localY = localY;
        this._tapLocalX = tapLocalX;
        this._tapLocalY = tapLocalY;
        this.ctrlKey = ctrlKey;
        this.altKey = altKey;
        this.shiftKey = shiftKey;
        this.commandKey = commandKey;
        this.controlKey = controlKey;
    }
    private var _tapLocalX:Number;
    public function get tapLocalX():Number { return this._tapLocalX; }
    public function set tapLocalX(value:Number):void { this._tapLocalX = value; }
    private var _tapLocalY:Number;
    public function get tapLocalY():Number { return this._tapLocalY; }
    public function set tapLocalY(value:Number):void { this._tapLocalY = value; }
    public function get tapStageX():Number {
    var t:DisplayObject = this.target as DisplayObject;
    return t ? t.localToGlobal(new Point(this._tapLocalX, this._tapLocalY)).x : this._tapLocalX;
    }
    public function get tapStageY():Number {
    var t:DisplayObject = this.target as DisplayObject;
    return t ? t.localToGlobal(new Point(this._tapLocalX, this._tapLocalY)).y : this._tapLocalY;
    }
    override public function clone():Event {
        return new PressAndTapGestureEvent(this.type, this.bubbles, this.cancelable, this.phase, this.localX, this.localY, this.tapLocalX, this.tapLocalY, this.ctrlKey, this.altKey, this.shiftKey, this.commandKey, this.controlKey);
    }
    override public function toString():String {
        return this.formatToString("PressAndTapGestureEvent", "type", "bubbles", "cancelable", "eventPhase", "phase", "localX", "localY", "tapLocalX", "tapLocalY", "ctrlKey", "altKey", "shiftKey", "commandKey", "controlKey");
    }
}
}
