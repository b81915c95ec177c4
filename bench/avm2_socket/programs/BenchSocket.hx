// Reads everything a server pushes through Socket.readBytes in socketData
// handlers (into one ByteArray, from its start each time), then traces
// "done BYTES EVENTS" when the server closes.
import flash.events.Event;
import flash.events.ProgressEvent;
import flash.net.Socket;
import flash.utils.ByteArray;

class BenchSocket {
    static var keep:Socket;

    static function main() {
        var params:Dynamic = flash.Lib.current.loaderInfo.parameters;
        var s = new Socket();
        keep = s;
        var into = new ByteArray();
        var total = 0.0;
        var events = 0;
        s.addEventListener(ProgressEvent.SOCKET_DATA, function(e:ProgressEvent) {
            events++;
            total += s.bytesAvailable;
            s.readBytes(into, 0, 0);
        });
        s.addEventListener(Event.CLOSE, function(e:Event) flash.Lib.trace("done " + total + " " + events));
        s.addEventListener("ioError", function(e:Event) flash.Lib.trace("failed"));
        s.connect("127.0.0.1", Std.parseInt(params.port));
    }
}
