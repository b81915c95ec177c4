// Loads `count` bodies of `size` bytes from `base`/body, `at_once` at a time,
// each through a binary URLLoader, starting the next of a lane from its
// complete event; traces "done MS BYTES" by getTimer from the first load() to
// the last complete event (or "error TEXT"), then "sum SUM": a byte sampled
// every 4 KiB of each body, weighted by its place, so that bytes lost,
// doubled or moved show (summed once the time is taken). Started on the
// second frame so that the player's own start is not timed.
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.net.URLLoader;
import flash.net.URLLoaderDataFormat;
import flash.net.URLRequest;
import flash.utils.ByteArray;

class NetShapes {
    static var base:String;
    static var count = 0;
    static var size = 0;
    static var next = 0;
    static var left = 0;
    static var bytes = 0.0;
    static var started = 0;
    static var kept:Array<ByteArray> = [];

    // What desktop_speed.py computes from the server's bytes the same way.
    static function sampled(b:ByteArray, i:Int):Int {
        var sum = 0;
        var n:Int = b.length;
        var k = 0;
        while (k * 4096 < n) {
            var span = n - k * 4096;
            if (span > 4096) span = 4096;
            var pos = k * 4096 + (k * 97 + i * 13) % span;
            sum = (sum + b[pos] * (k % 251 + 1)) & 0xFFFFFF;
            k++;
        }
        return sum;
    }

    static function load() {
        var i = next++;
        var loader = new URLLoader();
        loader.dataFormat = URLLoaderDataFormat.BINARY;
        loader.addEventListener(Event.COMPLETE, function(_) {
            var b:ByteArray = loader.data;
            bytes += b.length;
            kept[i] = b;
            if (--left == 0) {
                flash.Lib.trace("done " + (flash.Lib.getTimer() - started) + " " + bytes);
                var total = 0;
                for (j in 0...kept.length) total = (total + sampled(kept[j], j)) & 0xFFFFFF;
                flash.Lib.trace("sum " + total);
                return;
            }
            if (next < count) load();
        });
        loader.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent) flash.Lib.trace("error " + e.text));
        loader.load(new URLRequest(base + "/body?size=" + size + "&i=" + i));
    }

    static function main() {
        var root = flash.Lib.current;
        var p:Dynamic = root.loaderInfo.parameters;
        base = p.base;
        count = Std.parseInt(p.count);
        size = Std.parseInt(p.size);
        var atOnce:Int = Std.parseInt(p.at_once);
        var frames = 0;
        root.addEventListener(Event.ENTER_FRAME, function(_) {
            if (++frames != 2) return;
            left = count;
            started = flash.Lib.getTimer();
            for (k in 0...(atOnce < count ? atOnce : count))
                load();
        });
    }
}
