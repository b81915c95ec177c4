// A device's sample cache: enabled and caching two samples of three named
// controls (one of them no control of the device), read back as doubles
// after some frames, then once more with nothing new, appended.
import flash.events.GameInputEvent;
import flash.ui.GameInput;
import flash.ui.GameInputDevice;
import flash.utils.ByteArray;

class GameInputSamples {
    static var input:GameInput;
    static var device:GameInputDevice;

    static function out(s:String) flash.Lib.trace(s);

    static function read(bytes:ByteArray):String {
        var values = [];
        bytes.position = 0;
        while (bytes.bytesAvailable >= 8) values.push(Std.string(bytes.readDouble()));
        return values.join(" ");
    }

    static function main() {
        input = new GameInput();
        input.addEventListener(GameInputEvent.DEVICE_ADDED, function(e:GameInputEvent) {
            device = e.device;
            device.enabled = true;
            var names = new flash.Vector<String>();
            for (n in ["BUTTON_4", "AXIS_0", "NONE"]) names.push(n);
            device.startCachingSamples(2, names);
            out("caching " + device.id);
        });
        var frames = 0;
        flash.Lib.current.addEventListener("enterFrame", function(_) {
            if (device == null) return;
            frames++;
            if (frames != 4 && frames != 6) return;
            var bytes = new ByteArray();
            var n = device.getCachedSamples(bytes);
            out("samples " + n + ": " + read(bytes));
            var again = device.getCachedSamples(bytes, true);
            out("again " + again + " bytes " + bytes.length);
            device.stopCachingSamples();
        });
    }
}
