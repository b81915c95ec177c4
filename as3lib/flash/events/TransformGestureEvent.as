package flash.events {
public class TransformGestureEvent extends GestureEvent {
    public static const GESTURE_PAN:String = "gesturePan";
    public static const GESTURE_ROTATE:String = "gestureRotate";
    public static const GESTURE_SWIPE:String = "gestureSwipe";
    public static const GESTURE_ZOOM:String = "gestureZoom";
    public static const GESTURE_DIRECTIONAL_TAP:String = "gestureDirectionalTap";
    public function TransformGestureEvent(type:String, bubbles:Boolean = true, cancelable:Boolean = false, phase:String = null, localX:Number = 0, localY:Number = 0, scaleX:Number = 1, scaleY:Number = 1, rotation:Number = 0, offsetX:Number = 0, offsetY:Number = 0, ctrlKey:Boolean = false, altKey:Boolean = false, shiftKey:Boolean = false, commandKey:Boolean = false, controlKey:Boolean = false, velocity:Number = 0) {
        super(type, bubbles, cancelable);
        this.phase = phase;
        this.localX = localX;
        this.localY = localY;
        this._scaleX = scaleX;
        this._scaleY = scaleY;
        this._rotation = rotation;
        this._offsetX = offsetX;
        this._offsetY = offsetY;
        this.ctrlKey = ctrlKey;
        this.altKey = altKey;
        this.shiftKey = shiftKey;
        this.commandKey = commandKey;
        this.controlKey = controlKey;
        this._velocity = velocity;
    }
    private var _scaleX:Number;
    public function get scaleX():Number { return this._scaleX; }
    public function set scaleX(value:Number):void { this._scaleX = value; }
    private var _scaleY:Number;
    public function get scaleY():Number { return this._scaleY; }
    public function set scaleY(value:Number):void { this._scaleY = value; }
    private var _rotation:Number;
    public function get rotation():Number { return this._rotation; }
    public function set rotation(value:Number):void { this._rotation = value; }
    private var _offsetX:Number;
    public function get offsetX():Number { return this._offsetX; }
    public function set offsetX(value:Number):void { this._offsetX = value; }
    private var _offsetY:Number;
    public function get offsetY():Number { return this._offsetY; }
    public function set offsetY(value:Number):void { this._offsetY = value; }
    private var _velocity:Number;
    public function get velocity():Number { return this._velocity; }
    public function set velocity(value:Number):void { this._velocity = value; }
    override public function clone():Event {
        return new TransformGestureEvent(this.type, this.bubbles, this.cancelable, this.phase, this.localX, this.localY, this.scaleX, this.scaleY, this.rotation, this.offsetX, this.offsetY, this.ctrlKey, this.altKey, this.shiftKey, this.commandKey, this.controlKey, this.velocity);
    }
    override public function toString():String {
        return this.formatToString("TransformGestureEvent", "type", "bubbles", "cancelable", "eventPhase", "phase", "localX", "localY", "scaleX", "scaleY", "rotation", "offsetX", "offsetY", "ctrlKey", "altKey", "shiftKey", "commandKey", "controlKey", "velocity");
    }
}
}
