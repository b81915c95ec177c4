package flash.events {
import flash.display.InteractiveObject;
public class MouseEvent extends Event {
    public static const CLICK:String = "click";
    public static const DOUBLE_CLICK:String = "doubleClick";
    public static const MOUSE_DOWN:String = "mouseDown";
    public static const MOUSE_MOVE:String = "mouseMove";
    public static const MOUSE_OUT:String = "mouseOut";
    public static const MOUSE_OVER:String = "mouseOver";
    public static const MOUSE_UP:String = "mouseUp";
    public static const MOUSE_WHEEL:String = "mouseWheel";
    public static const ROLL_OUT:String = "rollOut";
    public static const ROLL_OVER:String = "rollOver";
    public static const CONTEXT_MENU:String = "contextMenu";
    public static const MIDDLE_CLICK:String = "middleClick";
    public static const MIDDLE_MOUSE_DOWN:String = "middleMouseDown";
    public static const MIDDLE_MOUSE_UP:String = "middleMouseUp";
    public static const RELEASE_OUTSIDE:String = "releaseOutside";
    public static const RIGHT_CLICK:String = "rightClick";
    public static const RIGHT_MOUSE_DOWN:String = "rightMouseDown";
    public static const RIGHT_MOUSE_UP:String = "rightMouseUp";
    private var _localX:Number;
    private var _localY:Number;
    private var _relatedObject:InteractiveObject;
    private var _ctrlKey:Boolean;
    private var _altKey:Boolean;
    private var _shiftKey:Boolean;
    private var _buttonDown:Boolean;
    private var _delta:int;
    private var _commandKey:Boolean;
    private var _controlKey:Boolean;
    private var _clickCount:int;
    private var _movementX:Number = 0;
    private var _movementY:Number = 0;
    private var _isRelatedObjectInaccessible:Boolean = false;
    public function MouseEvent(type:String, bubbles:Boolean = true, cancelable:Boolean = false, localX:Number = NaN, localY:Number = NaN, relatedObject:InteractiveObject = null, ctrlKey:Boolean = false, altKey:Boolean = false, shiftKey:Boolean = false, buttonDown:Boolean = false, delta:int = 0, commandKey:Boolean = false, controlKey:Boolean = false, clickCount:int = 0) {
        super(type, bubbles, cancelable);
        this._localX = localX;
        this._localY = localY;
        this._relatedObject = relatedObject;
        this._ctrlKey = ctrlKey;
        this._altKey = altKey;
        this._shiftKey = shiftKey;
        this._buttonDown = buttonDown;
        this._delta = delta;
        this._commandKey = commandKey;
        this._controlKey = controlKey;
        this._clickCount = clickCount;
    }
    public function get localX():Number { return this._localX; }
    public function set localX(v:Number):void { this._localX = v; }
    public function get localY():Number { return this._localY; }
    public function set localY(v:Number):void { this._localY = v; }
    public function get relatedObject():InteractiveObject { return this._relatedObject; }
    public function set relatedObject(v:InteractiveObject):void { this._relatedObject = v; }
    public function get ctrlKey():Boolean { return this._ctrlKey; }
    public function set ctrlKey(v:Boolean):void { this._ctrlKey = v; }
    public function get altKey():Boolean { return this._altKey; }
    public function set altKey(v:Boolean):void { this._altKey = v; }
    public function get shiftKey():Boolean { return this._shiftKey; }
    public function set shiftKey(v:Boolean):void { this._shiftKey = v; }
    public function get buttonDown():Boolean { return this._buttonDown; }
    public function set buttonDown(v:Boolean):void { this._buttonDown = v; }
    public function get delta():int { return this._delta; }
    public function set delta(v:int):void { this._delta = v; }
    public function get commandKey():Boolean { return this._commandKey; }
    public function set commandKey(v:Boolean):void { this._commandKey = v; }
    public function get controlKey():Boolean { return this._controlKey; }
    public function set controlKey(v:Boolean):void { this._controlKey = v; }
    public function get clickCount():int { return this._clickCount; }
    public function get movementX():Number { return this._movementX; }
    public function set movementX(v:Number):void { this._movementX = v; }
    public function get movementY():Number { return this._movementY; }
    public function set movementY(v:Number):void { this._movementY = v; }
    public function get isRelatedObjectInaccessible():Boolean { return this._isRelatedObjectInaccessible; }
    public function set isRelatedObjectInaccessible(v:Boolean):void { this._isRelatedObjectInaccessible = v; }
    public native function get stageX():Number;
    public native function get stageY():Number;
    public native function updateAfterEvent():void;
    override public function clone():Event {
        return new MouseEvent(this.type, this.bubbles, this.cancelable, this._localX, this._localY, this._relatedObject, this._ctrlKey, this._altKey, this._shiftKey, this._buttonDown, this._delta, this._commandKey, this._controlKey, this._clickCount);
    }
    override public function toString():String {
        return this.formatToString("MouseEvent", "type", "bubbles", "cancelable", "eventPhase", "localX", "localY",
                                   "stageX", "stageY", "relatedObject", "ctrlKey", "altKey", "shiftKey", "buttonDown",
                                   "delta");
    }
}
}
