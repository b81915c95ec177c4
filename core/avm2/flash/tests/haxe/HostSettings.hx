// What the host set up for the player, as a movie reads it: the debugger
// flag (and the stack traces it gives an old movie), the screen and the
// stage's size in full screen.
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
    }
}
