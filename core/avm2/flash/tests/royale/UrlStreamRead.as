package {
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.ProgressEvent;
import flash.events.HTTPStatusEvent;
import flash.net.URLRequest;
import flash.net.URLStream;
import flash.utils.ByteArray;
import flash.utils.Endian;
public class UrlStreamRead extends Sprite {
    private var stream:URLStream = new URLStream();
    private var missing:URLStream = new URLStream();
    public function UrlStreamRead() {
        trace("connected before " + stream.connected);
        stream.endian = Endian.LITTLE_ENDIAN;
        stream.addEventListener(ProgressEvent.PROGRESS, function(e:ProgressEvent):void {
            trace("progress " + e.bytesLoaded + "/" + e.bytesTotal);
        });
        stream.addEventListener(Event.COMPLETE, completed);
        stream.load(new URLRequest("data.bin"));
        trace("connected after load " + stream.connected);
        missing.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent):void {
            trace("ioError " + e.type + " connected " + missing.connected);
        });
        missing.load(new URLRequest("missing.bin"));
        try {
            new URLStream().close();
        } catch (e:Error) {
            trace("close threw " + e.errorID);
        }
    }
    private function completed(e:Event):void {
        trace("complete available " + stream.bytesAvailable + " connected " + stream.connected);
        trace("magic " + stream.readUTFBytes(4) + " int " + stream.readInt() + " short " + stream.readUnsignedShort());
        var rest:ByteArray = new ByteArray();
        stream.readBytes(rest);
        trace("rest " + rest.length + " first " + rest[0] + " left " + stream.bytesAvailable);
    }
}
}
