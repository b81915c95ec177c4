package flash.events {
import flash.display.DisplayObject;
import flash.geom.Point;
public class GestureEvent extends Event {
    public static const GESTURE_TWO_FINGER_TAP:String = "gestureTwoFingerTap";
    public function GestureEvent(type:String, bubbles:Boolean = true, cancelable:Boolean = false, phase:String = null, localX:Number = 0, localY:Number = 0, ctrlKey:Boolean = false, altKey:Boolean = false, shiftKey:Boolean = false, commandKey:Boolean = false, controlKey:Boolean = false) {
        super(type, bubbles, cancelable);
        this._phase = phase;
        this._localX = localX;
        this._localY = localY;
        this._ctrlKey = ctrlKey;
        this._altKey = altKey;
        this._shiftKey = shiftKey;
        this._commandKey = commandKey;
        this._controlKey = controlKey;
    }
    private var _phase:String;
    public function get phase():String { return this._phase; }
    public function set phase(value:String):void { this._phase = value; }
    private var _localX:Number;
    public function get localX():Number { return this._localX; }
    public function set localX(value:Number):void { this._localX = value; }
    private var _localY:Number;
    public function get localY():Number { return this._localY; }
    public function set localY(value:Number):void { this._localY = value; }
    private var _ctrlKey:Boolean;
    public function get ctrlKey():Boolean { return this._ctrlKey; }
    public function set ctrlKey(value:Boolean):void { this._ctrlKey = value; }
    private var _altKey:Boolean;
    public function get altKey():Boolean { return this._altKey; }
    public function set altKey(value:Boolean):void { this._altKey = value; }
    private var _shiftKey:Boolean;
    public function get shiftKey():Boolean { return this._shiftKey; }
    public function set shiftKey(value:Boolean):void { this._shiftKey = value; }
    private var _commandKey:Boolean;
    public function get commandKey():Boolean { return this._commandKey; }
    public function set commandKey(value:Boolean):void { this._commandKey = value; }
    private var _controlKey:Boolean;
    public function get controlKey():Boolean { return this._controlKey; }
    public function set controlKey(value:Boolean):void { this._controlKey = value; }
    public function get stageX():Number {
    var t:DisplayObject = this.target as DisplayObject;
    return t ? t.localToGlobal(new Point(this._localX, this._localY)).x : this._localX;
    }
    public function get stageY():Number {
    var t:DisplayObject = this.target as DisplayObject;
    return t ? t.localToGlobal(new Point(this._localX, this._localY)).y : this._localY;
    }
    public function updateAfterEvent():void {}
    override public function clone():Event {
        return new GestureEvent(this.type, this.bubbles, this.cancelable, this.phase, this.localX, this.localY, this.ctrlKey, this.altKey, this.shiftKey, this.commandKey, this.controlKey);
    }
    override public function toString():String {
        return this.formatToString("GestureEvent", "type", "bubbles", "cancelable", "eventPhase", "phase", "localX", "localY", "ctrlKey", "altKey", "shiftKey", "commandKey", "controlKey");
    }
}
}
