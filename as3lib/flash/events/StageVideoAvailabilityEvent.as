package flash.events {
public class StageVideoAvailabilityEvent extends Event {
    public static const STAGE_VIDEO_AVAILABILITY:String = "stageVideoAvailability";
    public function StageVideoAvailabilityEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, availability:String = null, driver:String = null, reason:String = null) {
        super(type, bubbles, cancelable);
        this._availability = availability;
        this._driver = driver;
        this._reason = reason;
    }
    private var _availability:String;
    public function get availability():String { return this._availability; }
    private var _driver:String;
    public function get driver():String { return this._driver; }
    private var _reason:String;
    public function get reason():String { return this._reason; }
    override public function clone():Event {
        return new StageVideoAvailabilityEvent(this.type, this.bubbles, this.cancelable, this.availability, this.driver, this.reason);
    }
    override public function toString():String {
        return this.formatToString("StageVideoAvailabilityEvent", "type", "bubbles", "cancelable", "eventPhase", "availability", "driver", "reason");
    }
}
}
