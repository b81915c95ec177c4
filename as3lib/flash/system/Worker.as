package flash.system {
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
}
}
