package flash.display {
import flash.accessibility.AccessibilityImplementation;
import flash.geom.Rectangle;
public class InteractiveObject extends DisplayObject {
    private var _needsSoftKeyboard:Boolean = false;
    private var _softKeyboardInputAreaOfInterest:Rectangle = null;
    public function InteractiveObject() {
        super();
    }
    public native function get mouseEnabled():Boolean;
    public native function set mouseEnabled(v:Boolean):void;
    public native function get doubleClickEnabled():Boolean;
    public native function set doubleClickEnabled(v:Boolean):void;
    public native function get contextMenu():Object;
    public native function set contextMenu(v:Object):void;
    public native function get tabEnabled():Boolean;
    public native function set tabEnabled(v:Boolean):void;
    public native function get tabIndex():int;
    public native function set tabIndex(v:int):void;
    public native function get focusRect():Object;
    public native function set focusRect(v:Object):void;
    public function get needsSoftKeyboard():Boolean {
        return this._needsSoftKeyboard;
    }
    public function set needsSoftKeyboard(v:Boolean):void {
        this._needsSoftKeyboard = v;
    }
    public function get softKeyboardInputAreaOfInterest():Rectangle {
        return this._softKeyboardInputAreaOfInterest;
    }
    public function set softKeyboardInputAreaOfInterest(v:Rectangle):void {
        this._softKeyboardInputAreaOfInterest = v;
    }
    public function requestSoftKeyboard():Boolean {
        return false;
    }
    private var _accessibilityImplementation:AccessibilityImplementation;
    public function get accessibilityImplementation():AccessibilityImplementation {
        return this._accessibilityImplementation;
    }
    public function set accessibilityImplementation(value:AccessibilityImplementation):void {
        this._accessibilityImplementation = value;
    }
}
}
