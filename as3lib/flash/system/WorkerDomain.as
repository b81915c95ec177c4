package flash.system {
import flash.utils.ByteArray;
import __pennon__.stub_getter;
import __pennon__.stub_method;
public final class WorkerDomain {
    private static var _current:WorkerDomain;
    public static const isSupported:Boolean = false;
    private static native function instantiateInternal():Object;
    public static function get current():WorkerDomain {
        stub_getter("flash.system.WorkerDomain", "current");
        if (_current == null) _current = instantiateInternal() as WorkerDomain;
        return _current;
    }
    public function createWorker(swf:ByteArray, giveAppPrivileges:Boolean = false):Worker {
        stub_method("flash.system.WorkerDomain", "createWorker");
        if (swf == null) Error.throwError(TypeError, 2007, "swf");
        return this.newWorker() as Worker;
    }
    private native function newWorker():Object;
}
}
