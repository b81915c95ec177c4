// The root movie's LoaderInfo as a preloader sees it: its fields, "init"
// after the first frame, "progress" on each frame while bytes are missing,
// and "progress" with all bytes and "complete" once they are there (the
// test builds the frames around this program's ABC).
import flash.display.LoaderInfo;
import flash.events.Event;
import flash.events.ProgressEvent;

class LoaderInfoEvents {
    static function out(s:String) flash.Lib.trace(s);

    static function main() {
        var root = flash.Lib.current;
        var info:LoaderInfo = root.loaderInfo;
        out("same object " + (info == root.loaderInfo) + " stage's the same " + (root.stage.loaderInfo == info));
        out("url " + (info.url.indexOf("streamed.swf") >= 0));
        out("swfVersion " + info.swfVersion + " actionScriptVersion " + info.actionScriptVersion);
        out("frameRate " + info.frameRate + " size " + info.width + "x" + info.height);
        out("content is root " + (info.content == root) + " loader " + info.loader);
        out("loading " + (info.bytesLoaded > 0 && info.bytesLoaded < info.bytesTotal));
        var names = Reflect.fields(info.parameters);
        names.sort(Reflect.compare);
        out("parameters " + [for (n in names) n + "=" + Reflect.field(info.parameters, n)].join(" ")
            + " fresh " + (info.parameters != info.parameters));
        var last = 0;
        info.addEventListener("progress", function(e:ProgressEvent) {
            var rising = e.bytesLoaded > last && e.bytesLoaded <= e.bytesTotal;
            last = Std.int(e.bytesLoaded);
            out("progress " + (e.bytesLoaded == e.bytesTotal ? "all" : "part") + " rising " + rising + " total "
                + (e.bytesTotal == info.bytesTotal) + " field " + (info.bytesLoaded == e.bytesLoaded));
        });
        info.addEventListener("init", function(e:Event) out("init"));
        info.addEventListener("complete", function(e:Event) {
            out("complete at frame " + root.currentFrame + " of " + root.framesLoaded + " target "
                + (e.target == info) + " loaded " + (info.bytesLoaded == info.bytesTotal));
        });
        var exits = 0;
        root.addEventListener("exitFrame", function(e:Event) if (++exits <= 3) out("exitFrame"));
    }
}
