// The Socket natives under fuzzing: two sockets, connected at once; every
// delivery is read as operations, one byte
// each, whose arguments are the bytes after it. Script errors are caught;
// readObject's uncatchable error ends only that delivery's handler.
import flash.events.Event;
import flash.events.ProgressEvent;
import flash.net.Socket;
import flash.utils.ByteArray;

class SocketFuzz {
    static var labels = ["utf-8", "utf-16", "utf-16be", "windows-1252", "shift_jis", "gbk", "iso-2022-jp", null, "nope"];
    static var sockets:Array<Socket> = [];
    static var target = new ByteArray();

    static function arg(s:Socket):Int {
        return s.bytesAvailable > 0 ? s.readUnsignedByte() : 0;
    }

    static function step(s:Socket, op:Int) {
        switch (op % 24) {
            case 0: s.readBoolean();
            case 1: s.readByte();
            case 2: s.readShort();
            case 3: s.readUnsignedInt();
            case 4: s.readFloat();
            case 5: s.readDouble();
            case 6: s.readUTF();
            case 7: s.readUTFBytes(arg(s));
            case 8: s.readMultiByte(arg(s), labels[arg(s) % labels.length]);
            case 9: s.readBytes(target, arg(s) * 1000, arg(s));
            case 10: s.readObject();
            case 11: s.objectEncoding = (arg(s) & 1) * 3;
            case 12: s.endian = (arg(s) & 1) == 0 ? flash.utils.Endian.BIG_ENDIAN : flash.utils.Endian.LITTLE_ENDIAN;
            case 13: s.writeInt(arg(s));
            case 14: s.writeUTF("x\u00e9" + arg(s));
            case 15: s.writeMultiByte("\u4e2d\u00e9a", labels[arg(s) % labels.length]);
            case 16: s.writeBytes(target, arg(s), arg(s));
            case 17: s.writeObject({a: ([1, "b"] : Array<Dynamic>), c: target.length});
            case 18: s.flush();
            case 19: s.close();
            case 20: s.connect("fuzz.test", arg(s));
            case 21: s.readUnsignedShort();
            case 22: target.clear();
            default: s.readInt();
        }
    }

    static function drive(s:Socket) {
        s.addEventListener(ProgressEvent.SOCKET_DATA, function(e:ProgressEvent) {
            var guard = 0;
            while (s.connected && s.bytesAvailable > 0 && guard++ < 10000) {
                try {
                    step(s, s.readUnsignedByte());
                } catch (e:Dynamic) {}
            }
        });
    }

    static function main() {
        for (i in 0...2) {
            var s = new Socket();
            sockets.push(s);
            drive(s);
            s.connect("fuzz.test", 843 + i);
        }
        flash.Lib.trace("ready");
    }
}
