// unloadAndStop over loaded content two hundred thousand levels deep: the
// deepest clip stops and loses its enterFrame listener.
import flash.display.Loader;
import flash.display.MovieClip;
import flash.display.Sprite;
import flash.events.Event;
import flash.net.URLRequest;

class LoaderDeep {
    static function main() {
        var l = new Loader();
        l.contentLoaderInfo.addEventListener(Event.COMPLETE, function(_) {
            var deepest = new MovieClip();
            deepest.addEventListener(Event.ENTER_FRAME, function(_) {});
            deepest.play();
            // Bottom up, so no addChild climbs a long chain.
            var top:Sprite = deepest;
            for (i in 0...200000) {
                var s = new Sprite();
                s.addChild(top);
                top = s;
            }
            cast(l.content, Sprite).addChild(top);
            flash.Lib.trace("deep before " + deepest.hasEventListener(Event.ENTER_FRAME));
            l.unloadAndStop();
            flash.Lib.trace("deep after " + deepest.hasEventListener(Event.ENTER_FRAME) + " content " + l.content);
        });
        l.load(new URLRequest("LoaderChild.swf"));
    }
}
