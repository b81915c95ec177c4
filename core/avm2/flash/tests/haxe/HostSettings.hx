// What the host set up for the player, as a movie reads it: the debugger
// flag (and the stack traces it gives an old movie), the screen, the
// stage's size in full screen, the movie's parameters and whether a page
// answers ExternalInterface.
import flash.external.ExternalInterface;
import flash.system.Capabilities;

class HostSettings {
    static function out(s:String) flash.Lib.trace(s);

    static function inner() {
        var e = new flash.errors.Error("deep");
        var trace = e.getStackTrace();
        out("stack " + (trace == null ? "null" : (trace.indexOf("inner") >= 0 ? "names inner" : trace)));
    }

    static function main() {
        out("isDebugger " + Capabilities.isDebugger);
        inner();
        var stage = flash.Lib.current.stage;
        out("fullScreen " + stage.fullScreenWidth + "x" + stage.fullScreenHeight);
        out("screen " + Capabilities.screenResolutionX + "x" + Capabilities.screenResolutionY);
        var params = flash.Lib.current.loaderInfo.parameters;
        var names = Reflect.fields(params);
        names.sort(function(a, b) return a < b ? -1 : (a > b ? 1 : 0));
        out("parameters " + [for (n in names) n + "=" + Reflect.field(params, n)].join(" "));
        out("external " + ExternalInterface.available);
        if (ExternalInterface.available) ExternalInterface.call("pageFunction", 1, "two");
    }
}
