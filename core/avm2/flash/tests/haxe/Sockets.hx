// flash.net.Socket and XMLSocket. The flashvar "role": "echo" writes every
// kind of value to a real echo server on 127.0.0.1 (flashvar "port") and
// reads them back; "edges" runs against a peer the test plays, one stage per
// delivery; "mend" reports what a socket whose buffer was refused hears;
// "xml" frames messages through an XMLSocket; "secure" asks for a TLS
// connection, which the player has not; "unnetworked" runs where
// allowNetworking is "none".
import flash.events.DataEvent;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.ProgressEvent;
import flash.net.Socket;
import flash.net.XMLSocket;
import flash.utils.ByteArray;

class Sockets {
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

    static function listen(name:String, s:flash.events.EventDispatcher) {
        for (type in ["connect", "close", "ioError", "securityError"])
            s.addEventListener(type, function(e:Event) out(name + " event " + e.type));
    }

    static var keep:Array<Dynamic> = [];

    static function main() {
        var params:Dynamic = flash.Lib.current.loaderInfo.parameters;
        switch (params.role) {
            case "echo": echo(Std.parseInt(params.port));
            case "edges": edges();
            case "mend": mend();
            case "xml": xml();
            case "secure": secure();
            default: unnetworked();
        }
    }

    // ---- a real echo server --------------------------------------------

    static function writeAll(s:Socket) {
        s.writeBoolean(true);
        s.writeByte(-2);
        s.writeShort(-3);
        s.writeInt(-4);
        s.writeUnsignedInt(0xFFFFFFFB);
        s.writeFloat(1.5);
        s.writeDouble(-0.1);
        s.writeUTF("h\u00e9llo");
        s.writeUTFBytes("\u20ac!");
        s.writeMultiByte("\u00e9", "windows-1252");
        s.writeMultiByte("\u00e9", "utf-16");
        s.writeMultiByte("\u4e2d", "shift_jis");
        var b = new ByteArray();
        b.writeUTFBytes("abcdef");
        s.writeBytes(b, 2, 3);
        s.writeObject({k: 7});
    }

    static function readAll(s:Socket):Array<Dynamic> {
        var r:Array<Dynamic> = [s.readBoolean(), s.readByte(), s.readShort(), s.readInt(), s.readUnsignedInt(),
            s.readFloat(), s.readDouble(), s.readUTF(), s.readUTFBytes(4), s.readMultiByte(1, "windows-1252"),
            s.readMultiByte(2, "utf-8"), s.readMultiByte(2, "shift_jis"), s.readUTFBytes(3)];
        var o:Dynamic = s.readObject();
        r.push("k=" + o.k);
        return r;
    }

    static function echo(port:Int) {
        var s = new Socket();
        keep.push(s);
        s.addEventListener("connect", function(e:Event) {
            out("connected " + s.connected);
            writeAll(s);
            s.flush();
            s.endian = flash.utils.Endian.LITTLE_ENDIAN;
            s.objectEncoding = 0;
            writeAll(s);
            s.flush();
            s.writeUTFBytes("end");
            s.flush();
        });
        s.addEventListener("socketData", function(e:ProgressEvent) {
            // 52 bytes (AMF3), 60 (AMF0), then "end".
            if (s.bytesAvailable < 115) return;
            s.endian = flash.utils.Endian.BIG_ENDIAN;
            s.objectEncoding = 3;
            out("big " + readAll(s).join("|"));
            s.endian = flash.utils.Endian.LITTLE_ENDIAN;
            s.objectEncoding = 0;
            out("little " + readAll(s).join("|"));
            out("tail " + s.readUTFBytes(3) + " " + s.bytesAvailable);
            s.close();
            out("closed " + s.connected);
        });
        listen("echo", s);
        s.connect("127.0.0.1", port);
    }

    // ---- a peer the test plays ------------------------------------------

    static function edges() {
        var s = new Socket();
        keep.push(s);
        attempt("timeout", function() return s.timeout);
        s.timeout = 100;
        attempt("timeout 100", function() return s.timeout);
        s.timeout = 20000;
        attempt("endian", function() return s.endian);
        attempt("objectEncoding", function() return s.objectEncoding);
        attempt("endian null", function() { (s:Dynamic).endian = null; return s.endian; });
        attempt("endian other", function() { (s:Dynamic).endian = "middle"; return s.endian; });
        attempt("objectEncoding 1", function() { s.objectEncoding = 1; return s.objectEncoding; });
        attempt("readInt unconnected", function() return s.readInt());
        attempt("writeInt unconnected", function() { s.writeInt(1); return "ok"; });
        attempt("writeBytes null unconnected", function() { s.writeBytes(null); return "ok"; });
        attempt("flush unconnected", function() { s.flush(); return "ok"; });
        attempt("close unconnected", function() { s.close(); return "ok"; });
        attempt("bytesAvailable", function() return s.bytesAvailable);
        attempt("bytesPending", function() return (s:Dynamic).bytesPending);
        attempt("port 65536", function() { s.connect("example.test", 65536); return "ok"; });
        attempt("port -1", function() { s.connect("example.test", -1); return "ok"; });
        attempt("connect", function() { s.connect("example.test", 843); return s.connected; });
        attempt("readByte connecting", function() return s.readByte());
        attempt("port 0", function() { var z = new Socket(); keep.push(z); z.connect("zero.test\u0000ignored", 0); return "ok"; });
        var bad = new Socket("bad.test", 1);
        keep.push(bad);
        listen("bad", bad);
        listen("s", s);
        var first = true;
        s.addEventListener("connect", function(e:Event) {
            if (!first) return;
            first = false;
            out("connected " + s.connected);
            s.writeInt(0x01020304);
            s.flush();
            s.flush();
            s.writeMultiByte("\u00e9", "utf-16");
            s.writeUTF("h\u00e9");
            s.endian = flash.utils.Endian.LITTLE_ENDIAN;
            s.writeShort(0x0102);
            s.endian = flash.utils.Endian.BIG_ENDIAN;
            s.flush();
            attempt("writeUTF long", function() { var t = new StringBuf(); for (i in 0...65536) t.add("a"); s.writeUTF(t.toString()); return "ok"; });
            attempt("writeBytes past end", function() { var b = new ByteArray(); b.length = 4; s.writeBytes(b, 2, 3); return "ok"; });
            attempt("writeBytes null", function() { s.writeBytes(null); return "ok"; });
            s.flush();
        });
        var stage = 0;
        s.addEventListener("socketData", function(e:ProgressEvent) {
            stage++;
            out("socketData " + stage + " " + e.bytesLoaded + " " + e.bytesTotal + " available " + s.bytesAvailable);
            switch (stage) {
                case 1: // 01 02 03
                    attempt("readInt", function() return s.readInt());
                    attempt("available", function() return s.bytesAvailable);
                    attempt("readShort", function() return s.readShort());
                    attempt("available", function() return s.bytesAvailable);
                case 2: // 41 00 42 00
                    attempt("readUnsignedByte", function() return s.readUnsignedByte());
                    attempt("readMultiByte utf-16", function() { var t = s.readMultiByte(4, "utf-16"); return t.length + ":" + t.charCodeAt(0); });
                    attempt("available", function() return s.bytesAvailable);
                case 3: // 00 05 61 62
                    attempt("readUTF short", function() return s.readUTF());
                    attempt("available", function() return s.bytesAvailable);
                    attempt("readUTFBytes", function() return s.readUTFBytes(2));
                case 4: // EF BB BF 61 62 00 63 64 65
                    attempt("readUTFBytes mark", function() return s.readUTFBytes(8));
                    attempt("available", function() return s.bytesAvailable);
                    attempt("readByte", function() return s.readByte());
                    attempt("readUTFBytes 0", function() return "[" + s.readUTFBytes(0) + "]");
                case 5: // 01 02 FF FE 3F F8 00 00 00 00 00 00
                    s.endian = flash.utils.Endian.LITTLE_ENDIAN;
                    attempt("readUnsignedShort little", function() return s.readUnsignedShort());
                    attempt("readShort little", function() return s.readShort());
                    s.endian = flash.utils.Endian.BIG_ENDIAN;
                    attempt("readDouble", function() return s.readDouble());
                case 6: // 06 05 68 69 07: AMF3 "hi", then one byte
                    attempt("readObject", function() return s.readObject());
                    attempt("available", function() return s.bytesAvailable);
                    attempt("readByte", function() return s.readByte());
                case 7: // 30..39
                    var b = new ByteArray();
                    b.writeUTFBytes("xyz");
                    b.position = 1;
                    attempt("readBytes too many", function() { s.readBytes(b, 0, 20); return b.length; });
                    attempt("readBytes null", function() { s.readBytes(null); return "ok"; });
                    attempt("readBytes 4 at 2", function() { s.readBytes(b, 2, 4); return b.length + " " + b.position + " " + b.toString(); });
                    attempt("readBytes rest", function() { s.readBytes(b); return b.length + " " + b.toString(); });
                    attempt("available", function() return s.bytesAvailable);
                case 8: // 6 bytes, then a local close
                    attempt("close", function() { s.close(); return s.connected + " " + s.bytesAvailable; });
                    attempt("close again", function() { s.close(); return "ok"; });
                    attempt("readByte closed", function() return s.readByte());
                    s.connect("example.test", 844);
                case 9: // on the new connection, then a connect over it
                    s.connect("example.test", 845);
                    attempt("after reconnect", function() return s.connected + " " + s.bytesAvailable);
                default:
            }
        });
    }

    static function mend() {
        var s = new Socket();
        keep.push(s);
        listen("s", s);
        s.addEventListener("ioError", function(e:IOErrorEvent) out("after error " + s.connected + " " + s.bytesAvailable));
        s.addEventListener("socketData", function(e:ProgressEvent) out("socketData " + e.bytesLoaded + " " + s.bytesAvailable));
        s.connect("example.test", 843);
    }

    static function secure() {
        // Looked up by name: haxe declares the class from SWF version 11 on.
        var cls:Dynamic = Type.resolveClass("flash.net.SecureSocket");
        out("isSupported " + Reflect.field(cls, "isSupported"));
        var s:Socket = Type.createInstance(cls, []);
        keep.push(s);
        listen("secure", s);
        s.addEventListener("ioError", function(e:IOErrorEvent) out("secure error " + (e:Dynamic).errorID + " " + s.connected));
        s.connect("tls.test", 443);
        attempt("connected", function() return s.connected);
        attempt("flush", function() { s.writeInt(1); s.flush(); return "ok"; });
        // A plain socket beside it still connects.
        var plain = new Socket();
        keep.push(plain);
        plain.connect("plain.test", 80);
    }

    static function xml() {
        var x = new XMLSocket();
        keep.push(x);
        out("domain " + (x:Dynamic).domain);
        out("timeout " + x.timeout);
        listen("x", x);
        x.addEventListener("connect", function(e:Event) {
            out("connected " + x.connected);
            x.send("<a/>");
            x.send(12);
        });
        x.addEventListener("data", function(e:DataEvent) {
            out("data [" + e.data + "] " + e.type);
            if (e.data == "bye") x.close();
        });
        x.connect("example.test", 843);
    }

    static function unnetworked() {
        attempt("Socket.connect", function() { new Socket().connect("example.test", 843); return "ok"; });
        attempt("port first", function() { new Socket().connect("example.test", 70000); return "ok"; });
        attempt("XMLSocket.connect", function() { new XMLSocket().connect("example.test", 843); return "ok"; });
    }
}
