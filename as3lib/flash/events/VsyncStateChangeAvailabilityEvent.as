package flash.events {
public class VsyncStateChangeAvailabilityEvent extends Event {
    public static const VSYNC_STATE_CHANGE_AVAILABILITY:String = "vsyncStateChangeAvailability";
    public function VsyncStateChangeAvailabilityEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, available:Boolean = false) {
        super(type, bubbles, cancelable);
        this._available = available;
    }
    private var _available:Boolean;
    public function get available():Boolean { return this._available; }
    override public function clone():Event {
        return new VsyncStateChangeAvailabilityEvent(this.type, this.bubbles, this.cancelable, this.available);
    }
    override public function toString():String {
        return this.formatToString("VsyncStateChangeAvailabilityEvent", "type", "bubbles", "cancelable", "eventPhase", "available");
    }
}
}
