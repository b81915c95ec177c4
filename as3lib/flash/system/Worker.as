package flash.system {
import __pennon__.stub_method;
import flash.utils.Dictionary;
import flash.events.EventDispatcher;
public final class Worker extends EventDispatcher {
    private static var _current:Worker;
    private static native function instantiateInternal():Object;
    public static function get current():Worker {
        if (_current == null) _current = instantiateInternal() as Worker;
        return _current;
    }
    public function createMessageChannel(receiver:Worker):MessageChannel {
        return this.newChannel(receiver) as MessageChannel;
    }
    private native function newChannel(receiver:Worker):Object;
    // One worker runs, so the shared properties are this worker's own.
    private static const shared:Dictionary = new Dictionary();
    public static function get isSupported():Boolean { return false; }
    public function get isPrimordial():Boolean { return true; }
    public function get state():String { return WorkerState.RUNNING; }
    public function getSharedProperty(key:String):* { return shared[key]; }
    public function setSharedProperty(key:String, value:*):void { shared[key] = value; }
    public function start():void {
        stub_method("flash.system.Worker", "start");
    }
    public function terminate():Boolean {
        stub_method("flash.system.Worker", "terminate");
        return false;
    }
}
}
