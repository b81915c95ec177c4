// ffmpeg's SWF (an ActionScript 1/2 movie of JPEG frames) through a Loader.
import flash.display.Loader;
import flash.events.Event;
import flash.net.URLRequest;

class LoaderFfmpeg {
    static function main() {
        var l = new Loader();
        var i = l.contentLoaderInfo;
        for (t in ["open", "init"])
            i.addEventListener(t, function(e:Event) flash.Lib.trace(e.type));
        i.addEventListener("progress", function(e:Event) flash.Lib.trace("progress"));
        i.addEventListener("ioError", function(e:Event) flash.Lib.trace("ioError " + e));
        i.addEventListener(Event.COMPLETE, function(_) {
            flash.Lib.trace("complete " + i.contentType + " as " + i.actionScriptVersion + " version " + i.swfVersion
                + " size " + i.width + "x" + i.height + " rate " + i.frameRate + " loaded "
                + (i.bytesLoaded == i.bytesTotal && i.bytesTotal > 0) + " content "
                + (untyped __global__["flash.utils.getQualifiedClassName"])(l.content));
        });
        flash.Lib.current.addChild(l);
        l.load(new URLRequest("ffmpeg.swf"));
    }
}
