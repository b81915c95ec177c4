// A NetStream's soundTransform: a new object each read, a copy kept in whole
// per cents, null refused; the stream plays tone.flv at half volume, turns
// to a quarter while it plays, and SoundMixer's transform joins in.
import flash.events.Event;
import flash.events.NetStatusEvent;
import flash.media.SoundMixer;
import flash.media.SoundTransform;
import flash.net.NetConnection;
import flash.net.NetStream;

class StreamSounds {
    static function out(s:String) flash.Lib.trace(s);

    static function show(t:SoundTransform):String {
        return "volume " + t.volume + " ll " + t.leftToLeft + " lr " + t.leftToRight + " rl " + t.rightToLeft + " rr "
            + t.rightToRight;
    }

    static function main() {
        var nc = new NetConnection();
        nc.connect(null);
        var ns = new NetStream(nc);
        ns.client = {onMetaData: function(m:Dynamic) {}};
        out("default " + show(ns.soundTransform));
        out("fresh each read " + (ns.soundTransform != ns.soundTransform));
        var mine = new SoundTransform(0.5);
        ns.soundTransform = mine;
        mine.volume = 0.1;
        out("kept " + show(ns.soundTransform));
        ns.soundTransform = new SoundTransform(0.333);
        out("cut " + show(ns.soundTransform));
        try {
            ns.soundTransform = null;
            out("null set");
        } catch (e:flash.errors.Error) {
            out("null " + e.errorID);
        }
        ns.soundTransform = new SoundTransform(0.5);
        var started = false;
        ns.addEventListener(NetStatusEvent.NET_STATUS, function(e:NetStatusEvent) {
            if (e.info.code == "NetStream.Play.Start") started = true;
        });
        ns.play("tone.flv");
        var frames = 0;
        flash.Lib.current.addEventListener(Event.ENTER_FRAME, function(_) {
            if (!started) return;
            frames++;
            if (frames == 10) {
                out("quarter");
                ns.soundTransform = new SoundTransform(0.25);
            }
            if (frames == 20) {
                out("mixer at 0.4");
                SoundMixer.soundTransform = new SoundTransform(0.4);
            }
            if (frames == 30) out("done");
        });
    }
}
