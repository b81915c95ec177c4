package flash.display {
import flash.media.SoundMixer;
import flash.media.SoundTransform;
public class SimpleButton extends InteractiveObject {
    public function SimpleButton(upState:DisplayObject = null, overState:DisplayObject = null,
                                 downState:DisplayObject = null, hitTestState:DisplayObject = null) {
        super();
        this.init(upState, overState, downState, hitTestState);
    }
    private native function init(upState:DisplayObject, overState:DisplayObject, downState:DisplayObject,
                                 hitTestState:DisplayObject):void;
    public native function get upState():DisplayObject;
    public native function set upState(v:DisplayObject):void;
    public native function get overState():DisplayObject;
    public native function set overState(v:DisplayObject):void;
    public native function get downState():DisplayObject;
    public native function set downState(v:DisplayObject):void;
    public native function get hitTestState():DisplayObject;
    public native function set hitTestState(v:DisplayObject):void;
    public native function get enabled():Boolean;
    public native function set enabled(v:Boolean):void;
    public native function get useHandCursor():Boolean;
    public native function set useHandCursor(v:Boolean):void;
    public native function get trackAsMenu():Boolean;
    public native function set trackAsMenu(v:Boolean):void;
    public function get soundTransform():SoundTransform { return SoundMixer.soundTransform; }
    public function set soundTransform(value:SoundTransform):void { SoundMixer.soundTransform = value; }
}
}
