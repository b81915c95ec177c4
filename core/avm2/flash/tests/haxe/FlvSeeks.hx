// Seeks as a video player's scrub bar makes them: each file of `files` plays
// a second, then seeks forward, past its end and back, tracing the time its
// handlers read when the seek is notified and completed, and a few frames on.
import flash.events.Event;
import flash.events.NetStatusEvent;
import flash.media.Video;
import flash.net.NetConnection;
import flash.net.NetStream;

class FlvSeeks {
    static function out(s:String) flash.Lib.trace(s);

    static var files = ["one_key", "one_key_index", "each_second", "each_second_index", "sound_only"];
    static var targets = [2.5, 9.0, 0.5];

    static function main() {
        var nc = new NetConnection();
        nc.connect(null);
        var video = new Video(64, 48);
        flash.Lib.current.addChild(video);
        var file = -1, seek = 0, wait = 0;
        var ns:NetStream = null;
        var next:Void->Void = null;
        next = function() {
            file++;
            seek = 0;
            wait = -1;
            if (file == files.length) {
                out("done");
                return;
            }
            ns = new NetStream(nc);
            var name = files[file];
            ns.client = {
                onMetaData: function(m:Dynamic) {
                    var keys:Dynamic = m.keyframes;
                    out(name + " meta keyframes " + (keys == null ? "none" : "" + keys.times.length));
                }
            };
            ns.addEventListener(NetStatusEvent.NET_STATUS, function(e:NetStatusEvent) {
                var code:String = e.info.code;
                if (code == "NetStream.Seek.Notify") out(name + " seek " + targets[seek] + " notify " + ns.time);
                if (code == "NetStream.Seek.Complete") {
                    out(name + " seek " + targets[seek] + " complete " + ns.time);
                    wait = 6;
                }
            });
            video.attachNetStream(ns);
            ns.play(name + ".flv");
        };
        flash.Lib.current.addEventListener(Event.ENTER_FRAME, function(_:Event) {
            if (file == files.length) return;
            if (wait < 0) {
                // Playing towards the first seek.
                if (ns.time >= 1.0) {
                    wait = 0;
                    ns.seek(targets[seek]);
                }
                return;
            }
            if (wait == 0 || --wait > 0) return;
            out(files[file] + " seek " + targets[seek] + " then " + ns.time);
            seek++;
            if (seek == targets.length) {
                ns.close();
                next();
            } else {
                ns.seek(targets[seek]);
            }
        });
        next();
    }
}
