package flash.events {
public class AudioOutputChangeEvent extends Event {
    public static const AUDIO_OUTPUT_CHANGE:String = "audioOutputChange";
    public function AudioOutputChangeEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, reason:String = null) {
        super(type, bubbles, cancelable);
        this._reason = reason;
    }
    private var _reason:String;
    public function get reason():String { return this._reason; }
    override public function clone():Event {
        return new AudioOutputChangeEvent(this.type, this.bubbles, this.cancelable, this.reason);
    }
    override public function toString():String {
        return this.formatToString("AudioOutputChangeEvent", "type", "bubbles", "cancelable", "eventPhase", "reason");
    }
}
}
