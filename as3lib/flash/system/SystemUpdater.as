package flash.system {
import __pennon__.stub_method;
import flash.events.EventDispatcher;
public class SystemUpdater extends EventDispatcher {
    public function SystemUpdater() {
        super();
    }
    public function cancel():void {
        stub_method("flash.system.SystemUpdater", "cancel");
    }
    public function update(type:String):void {
        stub_method("flash.system.SystemUpdater", "update");
    }
}
}
