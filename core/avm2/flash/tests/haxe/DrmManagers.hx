// DRMManager as video players reach it: one manager however often asked, a
// dispatcher that takes listeners, and no way for a script to make another.
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.net.drm.DRMManager;

class DrmManagers {
    static function out(s:String) flash.Lib.trace(s);

    static function main() {
        var a = DRMManager.getDRMManager();
        var b = DRMManager.getDRMManager();
        out("manager " + (a != null) + " same " + (a == b) + " a DRMManager " + Std.isOfType(a, DRMManager)
            + " a dispatcher " + Std.isOfType(a, EventDispatcher));
        var heard = 0;
        a.addEventListener("drmError", function(e:Event) heard++);
        out("listens " + a.hasEventListener("drmError"));
        a.dispatchEvent(new Event("drmError"));
        out("heard " + heard);
        try {
            out("made " + Type.createInstance(DRMManager, []));
        } catch (e:flash.errors.Error) {
            out("new throws " + e.name + " " + e.errorID);
        }
    }
}
