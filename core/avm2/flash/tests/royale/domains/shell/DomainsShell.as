package {
import flash.display.Loader;
import flash.display.LoaderInfo;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.TimerEvent;
import flash.net.URLRequest;
import flash.system.ApplicationDomain;
import flash.system.LoaderContext;
import flash.utils.ByteArray;
import flash.utils.Timer;
import flash.utils.getDefinitionByName;
// A game shell loading its level by URL and from bytes, without a context,
// into a child of its domain and into its own domain; each time it asks
// where the level's class went, and at the end stops the level that shares
// its domain.
public class DomainsShell extends Sprite {
    private var steps:Array;
    private var step:int = 0;
    private var levelBytes:ByteArray;
    private var last:Loader;

    public function DomainsShell() {
        trace("shell: parent null " + (ApplicationDomain.currentDomain.parentDomain == null) + ", greet " +
              ShellShared.greet());
        var here:ApplicationDomain = ApplicationDomain.currentDomain;
        steps = [["url none", false, null],
                 ["url child", false, new LoaderContext(false, new ApplicationDomain(here))],
                 ["bytes none", true, null],
                 ["bytes child", true, new LoaderContext(false, new ApplicationDomain(here))],
                 ["url current", false, new LoaderContext(false, here)]];
        next();
    }

    private function next():void {
        if (step == steps.length) {
            // The level shares the shell's domain: stopping it leaves the
            // shell's own timer running.
            var t:Timer = new Timer(10, 1);
            t.addEventListener(TimerEvent.TIMER, function(e:TimerEvent):void {
                trace("shell timer fired");
                trace("done");
            });
            t.start();
            last.unloadAndStop();
            return;
        }
        var now:Array = steps[step++];
        var name:String = now[0];
        var l:Loader = new Loader();
        last = l;
        var info:LoaderInfo = l.contentLoaderInfo;
        info.addEventListener(IOErrorEvent.IO_ERROR, function(e:Event):void {
            trace(name + ": ioError");
        });
        info.addEventListener(Event.COMPLETE, function(e:Event):void {
            if (!levelBytes) levelBytes = info.bytes;
            var content:ApplicationDomain = info.applicationDomain;
            var byName:String;
            try {
                byName = String(getDefinitionByName("LevelThing") != null);
            } catch (err:Error) {
                byName = "#" + err.errorID;
            }
            var parent:ApplicationDomain = content.parentDomain;
            trace(name + ": content has LevelThing " + content.hasDefinition("LevelThing") +
                  ", shell getDefinitionByName " + byName + ", shell has LevelThing " +
                  ApplicationDomain.currentDomain.hasDefinition("LevelThing") + ", content parent is shell " +
                  (parent != null && parent.hasDefinition("DomainsShell")));
            next();
        });
        if (now[1]) l.loadBytes(levelBytes, now[2]);
        else l.load(new URLRequest("DomainsLevel.swf"), now[2]);
    }
}
}
