package flash.display {
import flash.display3D.Context3D;
import flash.display3D.Context3DProfile;
import flash.events.EventDispatcher;
public class Stage3D extends EventDispatcher {
    public function Stage3D() {
        super();
    }
    public native function get context3D():Context3D;
    public native function get x():Number;
    public native function set x(value:Number):void;
    public native function get y():Number;
    public native function set y(value:Number):void;
    public native function get visible():Boolean;
    public native function set visible(value:Boolean):void;
    public function requestContext3D(context3DRenderMode:String = "auto", profile:String = "baseline"):void {
        this.checkProfile(profile);
        var profiles:Vector.<String> = new Vector.<String>();
        profiles.push(profile);
        this.requestContext3D_internal(context3DRenderMode, profiles);
    }
    public function requestContext3DMatchingProfiles(profiles:Vector.<String>):void {
        var copy:Vector.<String> = profiles.concat();
        if (copy.length == 0) throw new ArgumentError("Error #2008: Parameter profiles must be one of the accepted values.", 2008);
        for each (var profile:String in copy) this.checkProfile(profile);
        this.requestContext3D_internal("auto", copy);
    }
    private function checkProfile(profile:String):void {
        if (profile != Context3DProfile.BASELINE && profile != Context3DProfile.BASELINE_CONSTRAINED &&
            profile != Context3DProfile.BASELINE_EXTENDED && profile != Context3DProfile.STANDARD &&
            profile != Context3DProfile.STANDARD_CONSTRAINED && profile != Context3DProfile.STANDARD_EXTENDED)
            throw new ArgumentError("Error #2008: Parameter profile must be one of the accepted values.", 2008);
    }
    private native function requestContext3D_internal(renderMode:String, profiles:Vector.<String>):void;
}
}
