// A NetStream playing clip.flv into a Video at the stage's top-left corner of
// the parameters' `width` and `height` (without them, the whole stage); with the parameters `seekAt` and
// `seek` the stream seeks to `seek` seconds on the `seekAt`-th frame.
import flash.events.Event;
import flash.events.NetStatusEvent;
import flash.media.Video;
import flash.net.NetConnection;
import flash.net.NetStream;

class Vp6Streams {
    static function out(s:String) flash.Lib.trace(s);

    static function main() {
        var params:Dynamic = flash.Lib.current.loaderInfo.parameters;
        var seekAt = params.seekAt != null ? Std.parseInt(params.seekAt) : -1;
        var nc = new NetConnection();
        nc.connect(null);
        var ns = new NetStream(nc);
        ns.client = {onMetaData: function(m:Dynamic) {}};
        ns.addEventListener(NetStatusEvent.NET_STATUS, function(e:NetStatusEvent) out("status " + e.info.code));
        var v = params.width != null ? new Video(Std.parseInt(params.width), Std.parseInt(params.height)) : new Video(320, 240);
        flash.Lib.current.addChild(v);
        v.attachNetStream(ns);
        ns.play("clip.flv");
        var frame = 0;
        flash.Lib.current.addEventListener(Event.ENTER_FRAME, function(_:Event) {
            frame++;
            if (frame == seekAt) {
                out("seek " + params.seek);
                ns.seek(Std.parseFloat(params.seek));
            }
        });
    }
}
