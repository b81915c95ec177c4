package {
import flash.display.Sprite;
import flash.system.ApplicationDomain;
// A level loaded by DomainsShell: what its own domain holds and whether it
// reaches the shell's classes.
public class DomainsLevel extends Sprite {
    public function DomainsLevel() {
        var d:ApplicationDomain = ApplicationDomain.currentDomain;
        var greeting:String;
        try {
            greeting = ShellShared.greet();
        } catch (e:Error) {
            greeting = "#" + e.errorID;
        }
        LevelThing.made++;
        // Players and ads loaded by a shell read their own URL here.
        var url:String = loaderInfo.url;
        trace("level: has parent " + (d.parentDomain != null) + ", sees ShellShared " + d.hasDefinition("ShellShared") +
              ", greet " + greeting + ", made " + LevelThing.made + ", url " +
              (url == null ? "null" : url.substr(url.lastIndexOf("/") + 1)));
    }
}
}
