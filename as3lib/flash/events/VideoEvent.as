package flash.events {
public class VideoEvent extends Event {
    public static const RENDER_STATE:String = "renderState";
    public static const RENDER_STATUS_ACCELERATED:String = "accelerated";
    public static const RENDER_STATUS_SOFTWARE:String = "software";
    public static const RENDER_STATUS_UNAVAILABLE:String = "unavailable";
    public const codecInfo:String = null;
    public function VideoEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, status:String = null) {
        super(type, bubbles, cancelable);
        this._status = status;
    }
    private var _status:String;
    public function get status():String { return this._status; }
    override public function clone():Event {
        return new VideoEvent(this.type, this.bubbles, this.cancelable, this.status);
    }
    override public function toString():String {
        return this.formatToString("VideoEvent", "type", "bubbles", "cancelable", "eventPhase", "status");
    }
}
}
