package flash.events {
public class NativeWindowDisplayStateEvent extends Event {
    public static const DISPLAY_STATE_CHANGE:String = "displayStateChange";
    public static const DISPLAY_STATE_CHANGING:String = "displayStateChanging";
    public function NativeWindowDisplayStateEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, beforeDisplayState:String = "", afterDisplayState:String = "") {
        super(type, bubbles, cancelable);
        this._beforeDisplayState = beforeDisplayState;
        this._afterDisplayState = afterDisplayState;
    }
    private var _beforeDisplayState:String;
    public function get beforeDisplayState():String { return this._beforeDisplayState; }
    private var _afterDisplayState:String;
    public function get afterDisplayState():String { return this._afterDisplayState; }
    override public function clone():Event {
        return new NativeWindowDisplayStateEvent(this.type, this.bubbles, this.cancelable, this.beforeDisplayState, this.afterDisplayState);
    }
    override public function toString():String {
        return this.formatToString("NativeWindowDisplayStateEvent", "type", "bubbles", "cancelable", "eventPhase", "beforeDisplayState", "afterDisplayState");
    }
}
}
