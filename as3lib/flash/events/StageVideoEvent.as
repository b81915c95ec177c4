package flash.events {
public class StageVideoEvent extends Event {
    public static const RENDER_STATE:String = "renderState";
    public static const RENDER_STATUS_ACCELERATED:String = "accelerated";
    public static const RENDER_STATUS_SOFTWARE:String = "software";
    public static const RENDER_STATUS_UNAVAILABLE:String = "unavailable";
    public const codecInfo:String = null;
    public function StageVideoEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, status:String = null, colorSpace:String = null) {
        super(type, bubbles, cancelable);
        this._status = status;
        this._colorSpace = colorSpace;
    }
    private var _status:String;
    public function get status():String { return this._status; }
    private var _colorSpace:String;
    public function get colorSpace():String { return this._colorSpace; }
    override public function clone():Event {
        return new StageVideoEvent(this.type, this.bubbles, this.cancelable, this.status, this.colorSpace);
    }
    override public function toString():String {
        return this.formatToString("StageVideoEvent", "type", "bubbles", "cancelable", "eventPhase", "status", "colorSpace");
    }
}
}
