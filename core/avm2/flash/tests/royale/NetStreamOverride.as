package {
import flash.display.Sprite;
import flash.events.NetStatusEvent;
import flash.net.NetConnection;
import flash.net.NetStream;
import flash.net.NetStreamPlayOptions;
public class NetStreamOverride extends Sprite {
    public function NetStreamOverride() {
        var nc:NetConnection = new NetConnection();
        nc.connect(null);
        var s:ReplayStream = new ReplayStream(nc);
        var o:NetStreamPlayOptions = new NetStreamPlayOptions();
        o.streamName = "clip.flv";
        o.transition = "switch";
        s.play2(o);
        s.publish("live");
        trace("bufferTime " + s.bufferTime + " inBufferSeek " + s.inBufferSeek + " fps " + s.currentFPS);
        var base:NetStream = new NetStream(nc);
        base.play2(o);
        trace("base play2 returned; info " + base.info);
        trace("onPeerConnect " + base.onPeerConnect(s));
        trace("done");
    }
}
}
import flash.net.NetConnection;
import flash.net.NetStream;
import flash.net.NetStreamPlayOptions;
class ReplayStream extends NetStream {
    public function ReplayStream(nc:NetConnection) { super(nc); }
    override public function play2(param:NetStreamPlayOptions):void {
        trace("override play2 " + param.streamName + " " + param.transition + " " + param.start + " " + param.len);
    }
    override public function publish(name:String = null, type:String = null):void {
        trace("override publish " + name + " " + type);
        super.publish(name, type);
    }
    override public function get bufferTime():Number { return 2.5; }
}
