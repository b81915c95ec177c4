package {
import flash.display.BitmapData;
import flash.events.Event;
import flash.display.Sprite;
import flash.system.Security;
// A movie another one loads: a red square, which lets in the domains its
// parameters name ("allow" by Security.allowDomain, "insecure" by
// allowInsecureDomain, each apart by "|"; "allowarray" the same handed over
// as one Array, as CDN builds of media players do), and, when "drawparent" is "true",
// draws the stage it was put on once it is there and tells how that went.
public class SandboxChild extends Sprite {
    public function SandboxChild() {
        var p:Object = loaderInfo.parameters;
        if (p.allow) Security.allowDomain.apply(null, String(p.allow).split("|"));
        if (p.allowarray) Security.allowDomain(String(p.allowarray).split("|"));
        if (p.insecure) Security.allowInsecureDomain.apply(null, String(p.insecure).split("|"));
        graphics.beginFill(0xFF0000);
        graphics.drawRect(0, 0, 20, 20);
        graphics.endFill();
        if (p.drawparent == "true") addEventListener(Event.ENTER_FRAME, drawParent);
    }
    private function drawParent(e:Event):void {
        if (!stage) return;
        removeEventListener(Event.ENTER_FRAME, drawParent);
        try {
            new BitmapData(4, 4, true, 0).draw(stage);
            trace("parent drawn by its child");
        } catch (err:SecurityError) {
            trace("parent draw by its child threw " + err.errorID);
        }
    }
}
}
