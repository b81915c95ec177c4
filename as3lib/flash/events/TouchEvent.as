package flash.events {
import flash.display.InteractiveObject;
public class TouchEvent extends Event {
    public static const TOUCH_BEGIN:String = "touchBegin";
    public static const TOUCH_END:String = "touchEnd";
    public static const TOUCH_MOVE:String = "touchMove";
    public static const TOUCH_OUT:String = "touchOut";
    public static const TOUCH_OVER:String = "touchOver";
    public static const TOUCH_ROLL_OUT:String = "touchRollOut";
    public static const TOUCH_ROLL_OVER:String = "touchRollOver";
    public static const TOUCH_TAP:String = "touchTap";
    private var _localX:Number;
    private var _localY:Number;
    private var _touchPointID:int;
    private var _isPrimaryTouchPoint:Boolean;
    private var _sizeX:Number;
    private var _sizeY:Number;
    private var _pressure:Number;
    private var _relatedObject:InteractiveObject;
    private var _ctrlKey:Boolean;
    private var _altKey:Boolean;
    private var _shiftKey:Boolean;
    public function TouchEvent(type:String, bubbles:Boolean = true, cancelable:Boolean = false, touchPointID:int = 0, isPrimaryTouchPoint:Boolean = false, localX:Number = NaN, localY:Number = NaN, sizeX:Number = NaN, sizeY:Number = NaN, pressure:Number = NaN, relatedObject:InteractiveObject = null, ctrlKey:Boolean = false, altKey:Boolean = false, shiftKey:Boolean = false) {
        super(type, bubbles, cancelable);
        this._touchPointID = touchPointID;
        this._isPrimaryTouchPoint = isPrimaryTouchPoint;
        this._localX = localX;
        this._localY = localY;
        this._sizeX = sizeX;
        this._sizeY = sizeY;
        this._pressure = pressure;
        this._relatedObject = relatedObject;
        this._ctrlKey = ctrlKey;
        this._altKey = altKey;
        this._shiftKey = shiftKey;
    }
    public function get touchPointID():int { return this._touchPointID; }
    public function set touchPointID(v:int):void { this._touchPointID = v; }
    public function get isPrimaryTouchPoint():Boolean { return this._isPrimaryTouchPoint; }
    public function set isPrimaryTouchPoint(v:Boolean):void { this._isPrimaryTouchPoint = v; }
    public function get localX():Number { return this._localX; }
    public function set localX(v:Number):void { this._localX = v; }
    public function get localY():Number { return this._localY; }
    public function set localY(v:Number):void { this._localY = v; }
    public function get sizeX():Number { return this._sizeX; }
    public function set sizeX(v:Number):void { this._sizeX = v; }
    public function get sizeY():Number { return this._sizeY; }
    public function set sizeY(v:Number):void { this._sizeY = v; }
    public function get pressure():Number { return this._pressure; }
    public function set pressure(v:Number):void { this._pressure = v; }
    public function get relatedObject():InteractiveObject { return this._relatedObject; }
    public function set relatedObject(v:InteractiveObject):void { this._relatedObject = v; }
    public function get ctrlKey():Boolean { return this._ctrlKey; }
    public function set ctrlKey(v:Boolean):void { this._ctrlKey = v; }
    public function get altKey():Boolean { return this._altKey; }
    public function set altKey(v:Boolean):void { this._altKey = v; }
    public function get shiftKey():Boolean { return this._shiftKey; }
    public function set shiftKey(v:Boolean):void { this._shiftKey = v; }
    public native function get stageX():Number;
    public native function get stageY():Number;
    public native function updateAfterEvent():void;
    override public function clone():Event {
        return new TouchEvent(this.type, this.bubbles, this.cancelable, this._touchPointID, this._isPrimaryTouchPoint, this._localX, this._localY, this._sizeX, this._sizeY, this._pressure, this._relatedObject, this._ctrlKey, this._altKey, this._shiftKey);
    }
}
}
