package {
import flash.display.Loader;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.system.ApplicationDomain;
import flash.system.LoaderContext;

// A movie that loads its own bytes twice, each copy into a new domain, on each
// copy's first frame: the copies double every frame until the memory ceiling
// refuses a load, which fails with the loader's ioError. The root movie goes
// on playing and says so on its last frame.
public class SelfLoads extends Sprite {
    private var loaders:Array = [];
    private var frames:int = 0;

    public function SelfLoads() {
        addEventListener(Event.ENTER_FRAME, onFrame);
    }

    private function onFrame(e:Event):void {
        frames++;
        if (frames == 1) {
            for (var i:int = 0; i < 2; i++) {
                var l:Loader = new Loader();
                loaders.push(l);
                l.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, refused);
                l.loadBytes(loaderInfo.bytes, new LoaderContext(false, new ApplicationDomain()));
            }
        }
        if (loaderInfo.loader == null && frames == 30) trace("root frame " + frames);
        if (loaderInfo.loader != null && frames > 1) removeEventListener(Event.ENTER_FRAME, onFrame);
    }

    private function refused(e:IOErrorEvent):void {
        trace("ioError " + e.text);
    }
}
}
