package flash.events {
public class AVPauseAtPeriodEndEvent extends Event {
    public static const AV_PAUSE_AT_PERIOD_END:String = "avPauseAtPeriodEnd";
    public function AVPauseAtPeriodEndEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, userData:int = 0) {
        super(type, bubbles, cancelable);
        this._userData = userData;
    }
    private var _userData:int;
    public function get userData():int { return this._userData; }
    override public function clone():Event {
        return new AVPauseAtPeriodEndEvent(this.type, this.bubbles, this.cancelable, this.userData);
    }
    override public function toString():String {
        return this.formatToString("AVPauseAtPeriodEndEvent", "type", "bubbles", "cancelable", "eventPhase", "userData");
    }
}
}
