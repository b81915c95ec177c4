package flash.events {
public class Event {
    public static const ACTIVATE:String = "activate";
    public static const ADDED:String = "added";
    public static const ADDED_TO_STAGE:String = "addedToStage";
    public static const CANCEL:String = "cancel";
    public static const CHANGE:String = "change";
    public static const CLOSE:String = "close";
    public static const COMPLETE:String = "complete";
    public static const CONNECT:String = "connect";
    public static const DEACTIVATE:String = "deactivate";
    public static const ENTER_FRAME:String = "enterFrame";
    public static const EXIT_FRAME:String = "exitFrame";
    public static const FRAME_CONSTRUCTED:String = "frameConstructed";
    public static const INIT:String = "init";
    public static const OPEN:String = "open";
    public static const REMOVED:String = "removed";
    public static const REMOVED_FROM_STAGE:String = "removedFromStage";
    public static const RENDER:String = "render";
    public static const RESIZE:String = "resize";
    public static const SELECT:String = "select";
    public static const SOUND_COMPLETE:String = "soundComplete";
    public function Event(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
        this.init(type, bubbles, cancelable);
    }
    private native function init(type:String, bubbles:Boolean, cancelable:Boolean):void;
    public native function get bubbles():Boolean;
    public native function get cancelable():Boolean;
    public native function get currentTarget():Object;
    public native function get eventPhase():uint;
    public native function get target():Object;
    public native function get type():String;
    public function clone():Event {
        return new Event(this.type, this.bubbles, this.cancelable);
    }
    public native function isDefaultPrevented():Boolean;
    public native function preventDefault():void;
    public native function stopImmediatePropagation():void;
    public native function stopPropagation():void;
    public function toString():String {
        return this.formatToString("Event", "type", "bubbles", "cancelable", "eventPhase");
    }
    // "[ClassName name=value ...]", String values in double quotation marks.
    public function formatToString(className:String, ...names):String {
        var out:String = "[" + className;
        for (var i:int = 0; i < names.length; i++) {
            var name:String = names[i];
            var value:* = this[name];
            if (value is String) out += " " + name + "=\"" + value + "\"";
            else out += " " + name + "=" + value;
        }
        return out + "]";
    }
}
}
