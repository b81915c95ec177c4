package flash.events {
public class VideoTextureEvent extends Event {
    public static const RENDER_STATE:String = "renderState";
    public const codecInfo:String = null;
    public function VideoTextureEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, status:String = null, colorSpace:String = null) {
        super(type, bubbles, cancelable);
        this._status = status;
        this._colorSpace = colorSpace;
    }
    private var _status:String;
    public function get status():String { return this._status; }
    private var _colorSpace:String;
    public function get colorSpace():String { return this._colorSpace; }
    override public function clone():Event {
        return new VideoTextureEvent(this.type, this.bubbles, this.cancelable, this.status, this.colorSpace);
    }
    override public function toString():String {
        return this.formatToString("VideoTextureEvent", "type", "bubbles", "cancelable", "eventPhase", "status", "colorSpace");
    }
}
}
