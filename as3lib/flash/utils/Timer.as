package flash.utils {
import flash.events.EventDispatcher;
public class Timer extends EventDispatcher {
    public function Timer(delay:Number, repeatCount:int = 0) {
        this.init(delay, repeatCount);
    }
    private native function init(delay:Number, repeatCount:int):void;
    public native function get currentCount():int;
    public native function get running():Boolean;
    public native function get delay():Number;
    public native function get repeatCount():int;
    public native function start():void;
    public native function stop():void;
    public native function reset():void;
}
}
