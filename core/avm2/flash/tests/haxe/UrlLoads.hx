// URLLoader text, binary and a POST against the test navigator, a missing
// file, and a loader the script drops right after load.
import flash.events.Event;
import flash.events.HTTPStatusEvent;
import flash.events.ProgressEvent;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.utils.ByteArray;

class UrlLoads {
    static function start(name:String, url:String, format:String, ?post:String) {
        var u = new URLLoader();
        u.dataFormat = cast format;
        for (t in ["open", "ioError"])
            u.addEventListener(t, function(e:Event) flash.Lib.trace(name + " " + e.type));
        u.addEventListener("progress", function(e:ProgressEvent)
            flash.Lib.trace(name + " progress " + e.bytesLoaded + "/" + e.bytesTotal));
        u.addEventListener("httpStatus", function(e:HTTPStatusEvent) flash.Lib.trace(name + " httpStatus " + e.status));
        u.addEventListener(Event.COMPLETE, function(_) {
            var shown:String = if (Std.isOfType(u.data, ByteArray)) {
                var b:ByteArray = u.data;
                var out = "bytes";
                for (i in 0...b.length) out += " " + b[i];
                out;
            } else "text [" + u.data + "]";
            flash.Lib.trace(name + " complete " + shown + " loaded " + u.bytesLoaded + " total " + u.bytesTotal);
        });
        var r = new URLRequest(url);
        if (post != null) {
            r.method = "POST";
            r.data = post;
        }
        u.load(r);
    }

    static function main() {
        start("text", "words.txt", "text");
        start("binary", "bytes.bin", "binary");
        start("post", "answer.txt", "text", "a=1&b=2");
        start("missing", "nothing.txt", "text");
        try {
            new URLLoader().load(null);
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("null #" + e.errorID);
        }
    }
}
