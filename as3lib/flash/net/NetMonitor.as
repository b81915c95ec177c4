package flash.net {
import __pennon__.stub_method;
import flash.events.EventDispatcher;
public class NetMonitor extends EventDispatcher {
    public function NetMonitor() {
        super();
    }
    public function listStreams():Vector.<NetStream> {
        stub_method("flash.net.NetMonitor", "listStreams");
        return new Vector.<NetStream>();
    }
}
}
