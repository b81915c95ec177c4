package flash.events {
public class EventDispatcher implements IEventDispatcher {
    // Slot 0: the object this dispatcher dispatches for; slot 1: its
    // listener table, made by the first addEventListener.
    private var target:Object;
    private var dispatchList:Object;
    public function EventDispatcher(target:IEventDispatcher = null) {
        this.target = target;
    }
    public native function addEventListener(type:String, listener:Function, useCapture:Boolean = false, priority:int = 0, useWeakReference:Boolean = false):void;
    public native function removeEventListener(type:String, listener:Function, useCapture:Boolean = false):void;
    // An event dispatched before (its target is set) goes out as a clone.
    public function dispatchEvent(event:Event):Boolean {
        if (event.target) return this.dispatchEventFunction(event.clone());
        return this.dispatchEventFunction(event);
    }
    private native function dispatchEventFunction(event:Event):Boolean;
    public native function hasEventListener(type:String):Boolean;
    public native function willTrigger(type:String):Boolean;
    public native function toString():String;
}
}
