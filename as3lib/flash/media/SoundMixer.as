package flash.media {
import __pennon__.stub_getter;
import __pennon__.stub_setter;
import flash.utils.ByteArray;
public final class SoundMixer {
    public static native function get soundTransform():SoundTransform;
    public static native function set soundTransform(value:SoundTransform):void;
    public static native function get bufferTime():int;
    public static native function set bufferTime(value:int):void;
    public static native function stopAll():void;
    public static native function areSoundsInaccessible():Boolean;
    public static native function computeSpectrum(outputArray:ByteArray, FFTMode:Boolean = false,
                                                  stretchFactor:int = 0):void;
    public static function get audioPlaybackMode():String {
        stub_getter("flash.media.SoundMixer", "audioPlaybackMode");
        return "media";
    }
    public static function set audioPlaybackMode(value:String):void {
        stub_setter("flash.media.SoundMixer", "audioPlaybackMode");
    }
    public static function get useSpeakerphoneForVoice():Boolean {
        stub_getter("flash.media.SoundMixer", "useSpeakerphoneForVoice");
        return false;
    }
    public static function set useSpeakerphoneForVoice(value:Boolean):void {
        stub_setter("flash.media.SoundMixer", "useSpeakerphoneForVoice");
    }
}
}
