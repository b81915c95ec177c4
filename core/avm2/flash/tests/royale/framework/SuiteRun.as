package {
import flash.display.Sprite;
import flash.utils.getDefinitionByName;
import org.apache.royale.events.Event;
import org.apache.royale.test.RoyaleUnitCore;
import org.apache.royale.test.Runtime;
import org.apache.royale.test.listeners.TraceListener;

// Runs one of the Royale framework's unit test suites, compiled from its
// sources (the suite's class given at compile time as SUITE::name), with the
// framework's own listener that traces each failure and the total.
public class SuiteRun extends Sprite {
    public function SuiteRun() {
        Runtime.swfVersion = loaderInfo.bytes[3];
        var core:RoyaleUnitCore = new RoyaleUnitCore();
        core.addListener(new TraceListener());
        core.addEventListener(Event.COMPLETE, function(event:Event):void {
            trace("suite complete");
        });
        core.runClasses(getDefinitionByName(SUITE::name) as Class);
    }
}
}
