// NetStream into a Video: the client and size rules, the stream's status
// events, and a paused picture the test compares with ffmpeg's decode.
import flash.events.Event;
import flash.events.NetStatusEvent;
import flash.media.Video;
import flash.net.NetConnection;
import flash.net.NetStream;

class Videos {
    static function out(s:String) flash.Lib.trace(s);

    static function attempt(what:String, f:Void->Dynamic) {
        try {
            out(what + " " + f());
        } catch (e:flash.errors.Error) {
            out(what + " threw " + e.errorID);
        } catch (e:Dynamic) {
            out(what + " threw " + e);
        }
    }

    static function main() {
        var nc = new NetConnection();
        nc.connect(null);
        var ns = new NetStream(nc);
        out("client is itself " + (ns.client == ns));
        attempt("null client", function() { ns.client = null; return "set"; });
        attempt("number client", function() { ns.client = cast 5; return "set"; });
        ns.client = {onMetaData: function(m:Dynamic) out("meta " + m.width + " " + m.height)};
        ns.addEventListener(NetStatusEvent.NET_STATUS, function(e:NetStatusEvent) {
            var keys = Reflect.fields(e.info);
            keys.sort(function(a, b) return a < b ? -1 : 1);
            var s = "";
            for (k in keys) s += k + "=" + Reflect.field(e.info, k) + ";";
            out("status " + s);
        });
        attempt("negative size", function() return new Video(-1, 5));
        attempt("4000 by 10 in SWF 10", function() { new Video(4000, 10); return "made"; });
        attempt("too large", function() { new Video(9000, 10); return "made"; });
        attempt("zero width", function() { new Video(0, 100); return "made"; });
        var v = new Video(64, 48);
        flash.Lib.current.addChild(v);
        v.attachNetStream(ns);
        v.attachNetStream(null);
        out("before play " + ns.bytesLoaded + " " + ns.bytesTotal + " " + ns.time + " size " + v.videoWidth + "x" + v.videoHeight);
        ns.play("clip.flv");
        var paused = -1, frame = 0;
        flash.Lib.current.addEventListener(Event.ENTER_FRAME, function(_:Event) {
            frame++;
            if (paused < 0 && ns.time >= 0.6) {
                ns.pause();
                ns.pause();
                paused = frame;
                out("paused loaded " + (ns.bytesLoaded > 0 && ns.bytesLoaded == ns.bytesTotal));
                out("time " + ns.time);
                out("shown " + v.videoWidth + "x" + v.videoHeight);
            } else if (paused > 0 && frame == paused + 3) {
                out("held " + ns.time);
                ns.seek(1.5);
                ns.seek(-3);
            } else if (paused > 0 && frame == paused + 6) {
                out("sought back " + ns.time);
                ns.togglePause();
            } else if (paused > 0 && frame == paused + 12) {
                out("playing again " + (ns.time > 0));
                ns.togglePause();
                ns.resume();
            }
        });
    }
}
