package {
import flash.display.Sprite;
import flash.system.Security;
// A movie another one loads: a red square, which lets in the domains its
// parameters name ("allow" by Security.allowDomain, "insecure" by
// allowInsecureDomain, each apart by "|").
public class SandboxChild extends Sprite {
    public function SandboxChild() {
        var p:Object = loaderInfo.parameters;
        if (p.allow) Security.allowDomain.apply(null, String(p.allow).split("|"));
        if (p.insecure) Security.allowInsecureDomain.apply(null, String(p.insecure).split("|"));
        graphics.beginFill(0xFF0000);
        graphics.drawRect(0, 0, 20, 20);
        graphics.endFill();
    }
}
}
