package flash.system {
import __pennon__.stub_getter;
import __pennon__.stub_method;
public final class Capabilities {
    public static native function get language():String;
    public static native function get manufacturer():String;
    public static native function get os():String;
    public static native function get playerType():String;
    public static native function get version():String;
    public static native function get screenDPI():Number;
    public static native function get screenResolutionX():Number;
    public static native function get screenResolutionY():Number;
    public static native function get touchscreenType():String;
    public static native function get isDebugger():Boolean;
    public static native function get pixelAspectRatio():Number;

    private static function answer(name:String, value:*):* {
        stub_getter("flash.system.Capabilities", name);
        return value;
    }
    public static function get avHardwareDisable():Boolean { return answer("avHardwareDisable", false); }
    public static function get hasAccessibility():Boolean { return answer("hasAccessibility", false); }
    public static function get hasPrinting():Boolean { return answer("hasPrinting", false); }
    public static function get hasScreenBroadcast():Boolean { return answer("hasScreenBroadcast", false); }
    public static function get hasScreenPlayback():Boolean { return answer("hasScreenPlayback", false); }
    public static function get isEmbeddedInAcrobat():Boolean { return answer("isEmbeddedInAcrobat", false); }
    public static function get localFileReadDisable():Boolean { return answer("localFileReadDisable", false); }
    public static function get hasAudio():Boolean { return answer("hasAudio", true); }
    public static function get hasAudioEncoder():Boolean { return answer("hasAudioEncoder", true); }
    public static function get hasEmbeddedVideo():Boolean { return answer("hasEmbeddedVideo", true); }
    public static function get hasIME():Boolean { return answer("hasIME", true); }
    public static function get hasMP3():Boolean { return answer("hasMP3", true); }
    public static function get hasStreamingAudio():Boolean { return answer("hasStreamingAudio", true); }
    public static function get hasStreamingVideo():Boolean { return answer("hasStreamingVideo", true); }
    public static function get hasTLS():Boolean { return answer("hasTLS", true); }
    public static function get hasVideoEncoder():Boolean { return answer("hasVideoEncoder", true); }
    public static function get supports32BitProcesses():Boolean { return answer("supports32BitProcesses", true); }
    public static function get supports64BitProcesses():Boolean { return answer("supports64BitProcesses", true); }
    public static function get cpuArchitecture():String { return answer("cpuArchitecture", "x86"); }
    public static function get maxLevelIDC():String { return answer("maxLevelIDC", "5.1"); }
    public static function get screenColor():String { return answer("screenColor", "color"); }
    public static function get serverString():String {
        return answer("serverString", "A=t&SA=t&SV=t&EV=t&MP3=t&AE=t&VE=t&ACC=f&PR=f&SP=t&SB=f&DEB=t&V=WIN%208%2C5%2C0%2C208&M=Adobe%20Windows&R=1600x1200&DP=72&COL=color&AR=1.0&OS=Windows%20XP&L=en&PT=External&AVD=f&LFD=f&WD=f");
    }
    public static function hasMultiChannelAudio(type:String):Boolean {
        stub_method("flash.system.Capabilities", "hasMultiChannelAudio");
        return false;
    }
}
}
