package {
import flash.display.Sprite;
import flash.utils.describeType;
import flash.utils.getTimer;

// Functions of flash.utils beside traces, and a failed JSON.parse whose
// warning goes to the log, not among the traces.
public class HostFunctions extends Sprite {
    public function HostFunctions() {
        var a:int = getTimer();
        var b:int = getTimer();
        trace("timer " + (a >= 0 && b >= a));
        trace("describe " + describeType(this).@name + " " + describeType(new Date()).@name + " " +
              describeType(HostFunctions).@isStatic);
        try {
            JSON.parse("{bad");
        } catch (e:SyntaxError) {
            trace("json " + e.errorID);
        }
        trace("done");
    }
}
}
