package flash.ui {
import flash.events.EventDispatcher;
public final class GameInput extends EventDispatcher {
    public static const isSupported:Boolean = true;
    public function GameInput() {
        super();
        this.register();
    }
    private native function register():void;
    public static native function get numDevices():int;
    public static native function getDeviceAt(index:int):GameInputDevice;
}
}
