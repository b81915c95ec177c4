package flash.media {
import flash.events.EventDispatcher;
public final class SoundChannel extends EventDispatcher {
    public function SoundChannel() {
        super();
    }
    public native function get leftPeak():*;
    public native function get rightPeak():*;
    public native function get position():Number;
    public native function get soundTransform():SoundTransform;
    public native function set soundTransform(value:SoundTransform):void;
    public native function stop():void;
}
}
