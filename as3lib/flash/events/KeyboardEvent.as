package flash.events {
public class KeyboardEvent extends Event {
    public static const KEY_DOWN:String = "keyDown";
    public static const KEY_UP:String = "keyUp";
    public var charCode:uint;
    public var keyCode:uint;
    public var keyLocation:uint;
    public var ctrlKey:Boolean;
    public var altKey:Boolean;
    public var shiftKey:Boolean;
    public var controlKey:Boolean;
    public var commandKey:Boolean;
    public function KeyboardEvent(type:String, bubbles:Boolean = true, cancelable:Boolean = false,
                                  charCodeValue:uint = 0, keyCodeValue:uint = 0, keyLocationValue:uint = 0,
                                  ctrlKeyValue:Boolean = false, altKeyValue:Boolean = false,
                                  shiftKeyValue:Boolean = false, controlKeyValue:Boolean = false,
                                  commandKeyValue:Boolean = false) {
        super(type, bubbles, cancelable);
        this.charCode = charCodeValue;
        this.keyCode = keyCodeValue;
        this.keyLocation = keyLocationValue;
        this.ctrlKey = ctrlKeyValue;
        this.altKey = altKeyValue;
        this.shiftKey = shiftKeyValue;
        this.controlKey = controlKeyValue;
        this.commandKey = commandKeyValue;
    }
    public native function updateAfterEvent():void;
    override public function clone():Event {
        return new KeyboardEvent(this.type, this.bubbles, this.cancelable, this.charCode, this.keyCode,
                                 this.keyLocation, this.ctrlKey, this.altKey, this.shiftKey, this.controlKey,
                                 this.commandKey);
    }
    override public function toString():String {
        return this.formatToString("KeyboardEvent", "type", "bubbles", "cancelable", "eventPhase", "charCode",
                                   "keyCode", "keyLocation", "ctrlKey", "altKey", "shiftKey");
    }
}
}
