package flash.events {
import flash.desktop.Clipboard;
import flash.desktop.NativeDragOptions;
import flash.display.InteractiveObject;
public class NativeDragEvent extends MouseEvent {
    public static const NATIVE_DRAG_COMPLETE:String = "nativeDragComplete";
    public static const NATIVE_DRAG_DROP:String = "nativeDragDrop";
    public static const NATIVE_DRAG_ENTER:String = "nativeDragEnter";
    public static const NATIVE_DRAG_EXIT:String = "nativeDragExit";
    public static const NATIVE_DRAG_OVER:String = "nativeDragOver";
    public static const NATIVE_DRAG_START:String = "nativeDragStart";
    public static const NATIVE_DRAG_UPDATE:String = "nativeDragUpdate";
    public function NativeDragEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = true, localX:Number = NaN, localY:Number = NaN, relatedObject:InteractiveObject = null, clipboard:Clipboard = null, allowedActions:NativeDragOptions = null, dropAction:String = null, controlKey:Boolean = false, altKey:Boolean = false, shiftKey:Boolean = false, commandKey:Boolean = false) {
        super(type, bubbles, cancelable);
        this.localX = localX;
        this.localY = localY;
        this.relatedObject = relatedObject;
        this._clipboard = clipboard;
        this._allowedActions = allowedActions;
        this._dropAction = dropAction;
        this.controlKey = controlKey;
        this.altKey = altKey;
        this.shiftKey = shiftKey;
        this.commandKey = commandKey;
    }
    private var _clipboard:Clipboard;
    public function get clipboard():Clipboard { return this._clipboard; }
    public function set clipboard(value:Clipboard):void { this._clipboard = value; }
    private var _allowedActions:NativeDragOptions;
    public function get allowedActions():NativeDragOptions { return this._allowedActions; }
    public function set allowedActions(value:NativeDragOptions):void { this._allowedActions = value; }
    private var _dropAction:String;
    public function get dropAction():String { return this._dropAction; }
    public function set dropAction(value:String):void { this._dropAction = value; }
    override public function clone():Event {
        return new NativeDragEvent(this.type, this.bubbles, this.cancelable, this.localX, this.localY, this.relatedObject, this.clipboard, this.allowedActions, this.dropAction, this.controlKey, this.altKey, this.shiftKey, this.commandKey);
    }
    override public function toString():String {
        return this.formatToString("NativeDragEvent", "type", "bubbles", "cancelable", "eventPhase", "localX", "localY", "relatedObject", "clipboard", "allowedActions", "dropAction", "controlKey", "altKey", "shiftKey", "commandKey");
    }
}
}
