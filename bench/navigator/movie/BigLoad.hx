// A binary URLLoader load of the URL in the `url` parameter, started on the
// second frame so that the host can read the idle player first. Traces
// "start", then "complete LENGTH" and "sum SUM" (a byte of every 4 KiB page
// summed), or "error TEXT".
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.net.URLLoader;
import flash.net.URLLoaderDataFormat;
import flash.net.URLRequest;
import flash.utils.ByteArray;

class BigLoad {
    static var frames = 0;
    static var loader:URLLoader;

    static function main() {
        var root = flash.Lib.current;
        var url:String = root.loaderInfo.parameters.url;
        root.addEventListener(Event.ENTER_FRAME, function(_) {
            frames++;
            if (frames != 2) return;
            loader = new URLLoader();
            loader.dataFormat = URLLoaderDataFormat.BINARY;
            loader.addEventListener(Event.COMPLETE, function(_) {
                var b:ByteArray = loader.data;
                var n:Int = b.length;
                flash.Lib.trace("complete " + n);
                var sum = 0;
                var i = 0;
                while (i < n) {
                    sum = (sum + b[i]) & 0xFFFFFF;
                    i += 4096;
                }
                flash.Lib.trace("sum " + sum);
            });
            loader.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent) flash.Lib.trace("error " + e.text));
            flash.Lib.trace("start");
            loader.load(new URLRequest(url));
        });
    }
}
